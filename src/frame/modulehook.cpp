// The module's entry points towards the framework: the exported marker, the raw hook that runs before
// and after every other static object, the module entry, the global allocation on the framework
// allocator, and the load profile that names the image core as the module loaded with this one.
#include <dlfcn.h>
#include <cstdint>
#include <new>
#include <loamobj/loamobj.h>
#include "moduleinstance.h"

// Marks the library as one of the framework's modules; nothing reads it. Every module exports this name,
// so it sits in a section of its own, which the address sanitizer leaves out of its one-definition check.
extern "C" {
__attribute__((visibility("default"), used, section(".data.loam_marker"))) int32_t __LoamObjUsed = 0;
}

namespace {

// The load base of the library holding the given address of its own.
HINSTANCE BaseOf(const void* address)
{
    Dl_info info;
    if (dladdr(address, &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

// Built before every default-priority static object of the library, so destroyed after all of them.
class CRawHookGuard {
public:
    // The guard's own address, not the marker's: a reference to the exported marker may bind to
    // another module's marker that the process loaded into its global scope.
    CRawHookGuard() : instance(BaseOf(this)) { Image::RawModuleEntryHook(instance, DLL_PROCESS_ATTACH, nullptr); }
    ~CRawHookGuard() { Image::RawModuleEntryHook(instance, DLL_PROCESS_DETACH, nullptr); }
    CRawHookGuard(const CRawHookGuard&) = delete;
    CRawHookGuard& operator=(const CRawHookGuard&) = delete;

private:
    HINSTANCE instance;
};

__attribute__((init_priority(101))) CRawHookGuard rawHookGuard;

void DoNothing() {}

// UTF-8 with a byte-order mark; the framework's loader reads it from this section.
__attribute__((section(".loam_profile"), used)) const char loadProfile[] =
    "\xEF\xBB\xBF"
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Profiles xmlns=\"urn:loamobj:delay-load-profile\">\n"
    "  <Profile>\n"
    "    <Module Name=\"Gesso.dll\"/>\n"
    "  </Profile>\n"
    "</Profiles>\n";

} // namespace

// The module entry: after the static objects at attach, before them at detach.
extern "C" __attribute__((visibility("default"))) int LoamModuleEntry(void* instance, int reason)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        LObj::RegisterModule(instance, DoNothing, DoNothing);
        LObj::EndStaticPart();
        return LObj::HasStaticPartError() ? FALSE : TRUE;
    case DLL_PROCESS_DETACH:
        LObj::BeginStaticPart();
        LObj::UnregisterModule(instance);
        return TRUE;
    default:
        return TRUE;
    }
}

// The module's global allocation goes to the framework allocator. The definitions are hidden, so the
// module's own code binds to them and no other library sees them. The address sanitizer keeps its own
// allocator, which tells operator new from malloc, so that build leaves the standard ones in place.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t bytes) { return LObj::doAlloc(bytes); }
void* operator new[](std::size_t bytes) { return LObj::doAlloc(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    try {
        return LObj::doAlloc(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* pointer) noexcept { LObj::doFree(pointer); }
void operator delete[](void* pointer) noexcept { LObj::doFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { LObj::doFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { LObj::doFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { LObj::doFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { LObj::doFree(pointer); }
__asm__(".hidden _Znwm\n.hidden _Znam\n.hidden _ZnwmRKSt9nothrow_t\n.hidden _ZnamRKSt9nothrow_t\n"
        ".hidden _ZdlPv\n.hidden _ZdaPv\n.hidden _ZdlPvm\n.hidden _ZdaPvm\n"
        ".hidden _ZdlPvRKSt9nothrow_t\n.hidden _ZdaPvRKSt9nothrow_t");
#endif
