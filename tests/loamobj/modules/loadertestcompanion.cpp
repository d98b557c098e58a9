// The companion module named in the test module's load profile: a raw hook, one registration, an entry.
#include <dlfcn.h>
#include <cstdint>
#include <loamobj/loamobj.h>
#include "testmodule.h"

extern "C" {
__attribute__((visibility("default"), used)) int32_t __LoamObjUsed = 0;
}

namespace {

class CRawHookGuard {
public:
    CRawHookGuard()
    {
        LoaderTest::NoteEvent(L"companion hook attach");
        LObj::BeginStaticPart();
    }
    ~CRawHookGuard()
    {
        LoaderTest::NoteEvent(L"companion hook detach");
        LObj::EndStaticPart();
    }
};

__attribute__((init_priority(101))) CRawHookGuard rawHookGuard;

class CCompanionObject : public LObj::IObject {
};

LoaderTest::CRegistration companionRegistration(LoaderTest::Create<CCompanionObject>, typeid(CCompanionObject),
    L"LoaderTest.Companion");

void DoNothing() {}

} // namespace

extern "C" __attribute__((visibility("default"))) int LoamModuleEntry(void* instance, int reason)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        LoaderTest::NoteEvent(L"companion entry attach");
        LObj::RegisterModule(instance, DoNothing, DoNothing);
        LObj::EndStaticPart();
        return LObj::HasStaticPartError() ? FALSE : TRUE;
    case DLL_PROCESS_DETACH:
        LoaderTest::NoteEvent(L"companion entry detach");
        LObj::BeginStaticPart();
        LObj::UnregisterModule(instance);
        return TRUE;
    default:
        return TRUE;
    }
}
