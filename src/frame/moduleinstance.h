// The module's own handle, the raw hook that stores it at load, and the paths of the module's file
// and of the framework's shared-files folder found from it.
#pragma once
#include <loamobj/loamobj.h>

namespace Image {

// Runs before the static objects are built (attach) and after they are destroyed (detach); always TRUE.
BOOL RawModuleEntryHook(HINSTANCE instance, int reason, void* reserved);

// The stored handle; without one, the executable's handle, which is then stored and kept.
HINSTANCE GetModuleInstance();
LObj::CUnicodeString GetModuleFilePath();
// The folder of the module's file, with a trailing separator.
LObj::CUnicodeString GetModuleFolder();
LObj::CUnicodeString GetModuleSharedFilesFolder(const LObj::CUnicodeString& name, const LObj::CUnicodeString& subName);

} // namespace Image
