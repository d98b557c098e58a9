// A tiny module built like the real one: raw hook, registrations, resource module, version check and
// entry, each noting itself in the event log. Its load profile names the companion module.
#include <dlfcn.h>
#include <cstdint>
#include <loamobj/loamobj.h>
#include "testmodule.h"

extern "C" {
// Logs the order in which a module's static objects and entry run. The guard's constructor calls
// the hook first, which stores the module handle and begins the static part; the registrations,
// resource module and version check follow in declaration order, and the exported entry ends the
// static part on attach. Unloading mirrors this: the entry begins a static part, the objects go in
// reverse, and the guard ends it last.
__attribute__((visibility("default"), used)) int32_t __LoamObjUsed = 0;
}

namespace {

HINSTANCE moduleInstance = nullptr;

void RawModuleEntryHook(HINSTANCE instance, int reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        LoaderTest::NoteEvent(L"module hook attach");
        // A repeated attach with the same handle passes; a different one is an internal error.
        if (moduleInstance != nullptr && moduleInstance != instance) {
            LObj::GenerateInternalError("loamobjstatic", 29);
        }
        moduleInstance = instance;
        LObj::BeginStaticPart();
    } else if (reason == DLL_PROCESS_DETACH) {
        LoaderTest::NoteEvent(L"module hook detach");
        LObj::EndStaticPart();
    }
}

class CRawHookGuard {
public:
    CRawHookGuard()
    {
        Dl_info info;
        // dladdr maps an address inside this library to its load base, which serves as the handle;
        // it is null if the lookup fails.
        instance = dladdr(&__LoamObjUsed, &info) != 0 ? info.dli_fbase : nullptr;
        RawModuleEntryHook(instance, DLL_PROCESS_ATTACH);
    }
    ~CRawHookGuard() { RawModuleEntryHook(instance, DLL_PROCESS_DETACH); }

private:
    HINSTANCE instance;
};

// Priority 101 puts this ahead of the static objects below, which have none, and so its destructor
// runs after theirs.
__attribute__((init_priority(101))) CRawHookGuard rawHookGuard;

#if LOADER_TEST_PROFILE == 1
#define PROFILE_MODULE "NoSuchCompanion.dll"
#else
#define PROFILE_MODULE "LoaderTestCompanion.dll"
#endif

// Padded, so that tests can write other profiles into a copy of this file.
__attribute__((section(".loam_profile"), used)) const char loadProfile[1024] =
    "\xEF\xBB\xBF"
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Profiles xmlns=\"urn:loamobj:delay-load-profile\">\n"
    "  <Profile>\n"
    "    <Module Name=\"" PROFILE_MODULE "\"/>\n"
    "  </Profile>\n"
    "</Profiles>\n";

class CAlpha : public LObj::IObject {
};
class CBeta : public LObj::IObject {
};

class CResourceModule {
public:
    CResourceModule()
    {
        LObj::AddNotUnloadingResourceModule(moduleInstance);
        LoaderTest::NoteEvent(L"module resource add");
    }
    ~CResourceModule()
    {
        LObj::RemoveResourceModule(moduleInstance);
        LoaderTest::NoteEvent(L"module resource remove");
    }
};

class CVersionCheck {
public:
    CVersionCheck()
    {
        if (LObj::GetLoamObjectsVersion() != 12014) {
            LObj::GenerateInternalError("loamobjstatic", 189);
        }
        LoaderTest::NoteEvent(L"module version check");
    }
};

// The static objects, in their one order.
LoaderTest::CRegistration alphaRegistration(LoaderTest::Create<CAlpha>, typeid(CAlpha), L"LoaderTest.Alpha");
LoaderTest::CRegistration betaRegistration(LoaderTest::Create<CBeta>, typeid(CBeta), L"LoaderTest.Beta");
// Reads moduleInstance, so the hook must have run. At unload it is removed before Beta and then
// Alpha are withdrawn.
CResourceModule resourceModule;
CVersionCheck versionCheck;

} // namespace

extern "C" __attribute__((visibility("default"))) int LoamModuleEntry(void* instance, int reason)
{
    return LoaderTest::ModuleEntry(L"module", instance, reason);
}
