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

} // namespace

extern "C" __attribute__((visibility("default"))) int LoamModuleEntry(void* instance, int reason)
{
    return LoaderTest::ModuleEntry(L"companion", instance, reason);
}
