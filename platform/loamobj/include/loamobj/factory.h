// The object factory by registered name, module registration and the module loader.
#pragma once
#include <typeinfo>
#include "object.h"
#include "unicodestring.h"

namespace LObj {

typedef CPtr<IObject> (*TCreateFunction)();

LOAM_API void RegisterCreateObjectFunction(TCreateFunction create, const std::type_info& type, const CUnicodeString& name);
LOAM_API void UnregisterCreateObjectFunction(const std::type_info& type);
// Null for an unknown name.
LOAM_API CPtr<IObject> DoCreateObject(const CUnicodeString& name);
LOAM_API bool GetRegisteredName(const std::type_info& type, CUnicodeString& name);
LOAM_API bool GetRegisteredName(const IObject* object, CUnicodeString& name);

LOAM_API void RegisterModule(HINSTANCE instance, void (*callback1)(), void (*callback2)());
LOAM_API void UnregisterModule(HINSTANCE instance);
LOAM_API void AddNotUnloadingResourceModule(HINSTANCE instance);
LOAM_API void RemoveResourceModule(HINSTANCE instance);
LOAM_API int GetLoamObjectsVersion();

// Loads a module and the companions its load profile names; null on failure.
LOAM_API HINSTANCE LoadModule(const CUnicodeString& path);
LOAM_API void UnloadModule(HINSTANCE instance);

LOAM_API CUnicodeString GetSharedFilesFolder(const CUnicodeString& moduleFolder, const CUnicodeString& name,
    const CUnicodeString& subName);

namespace FileSystem {
LOAM_API CUnicodeString GetModuleFileNameW(HINSTANCE instance);
LOAM_API CUnicodeString GetDrivePath(const CUnicodeString& path);
LOAM_API bool AccessFile(const CUnicodeString& path, uint32_t mode);
LOAM_API CUnicodeString MakeFullPath(const CUnicodeString& path);
} // namespace FileSystem

} // namespace LObj
