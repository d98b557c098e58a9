// The module's own handle, the raw load hook and the module-file paths.
#include "moduleinstance.h"
#include <atomic>

namespace Image {

namespace {
// Written at attach (or on first use), afterwards only read; never cleared.
std::atomic<HINSTANCE> moduleInstance{ nullptr };
} // namespace

BOOL RawModuleEntryHook(HINSTANCE instance, int reason, void* /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        const HINSTANCE stored = moduleInstance.load();
        if (stored != nullptr && stored != instance) {
            LObj::GenerateInternalError("loamobjstatic", 29);
        }
        moduleInstance.store(instance);
        LObj::BeginStaticPart();
    } else if (reason == DLL_PROCESS_DETACH) {
        LObj::EndStaticPart();
    }
    return TRUE;
}

HINSTANCE GetModuleInstance()
{
    HINSTANCE instance = moduleInstance.load();
    if (instance == nullptr) {
        HINSTANCE executable = GetModuleHandleW(nullptr);
        // Another thread may have stored a handle meanwhile; the first stored one is kept.
        moduleInstance.compare_exchange_strong(instance, executable);
        instance = moduleInstance.load();
    }
    return instance;
}

LObj::CUnicodeString GetModuleFilePath()
{
    const HINSTANCE instance = GetModuleInstance();
    if (instance == nullptr) {
        LObj::GenerateInternalError("loamobjstatic", 50);
    }
    return LObj::FileSystem::GetModuleFileNameW(instance);
}

LObj::CUnicodeString GetModuleFolder()
{
    return LObj::FileSystem::GetDrivePath(GetModuleFilePath());
}

LObj::CUnicodeString GetModuleSharedFilesFolder(const LObj::CUnicodeString& name, const LObj::CUnicodeString& subName)
{
    return LObj::GetSharedFilesFolder(GetModuleFolder(), name, subName);
}

} // namespace Image
