// Hooks for tests only; nothing here changes production behaviour unless a test calls it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "object.h"
#include "unicodestring.h"

namespace LObj {
namespace Test {

// Lets a test observe and steer the framework through free functions. CReport is the record both
// report getters return by value, so a test can keep the list while more reports arrive. Kind
// selects the fields that carry data: File and Line for an internal error, Name and Params for a
// check.
struct CReport {
    enum TKind { K_InternalError = 0, K_Check = 1 };
    TKind Kind = K_InternalError;
    std::string File;     // internal errors
    int Line = 0;
    CUnicodeString Name;  // checks
    // As many slots as GenerateCheck takes texts after its code.
    CUnicodeString Params[3];
};

LOAM_API int GetRefCount(const IObject* object);
LOAM_API int64_t GetLiveAllocationCount();

LOAM_API std::vector<CReport> GetRecordedReports();
LOAM_API std::vector<CReport> GetLastLoadReports();

LOAM_API bool IsRegistered(const CUnicodeString& name);
LOAM_API std::vector<CUnicodeString> GetRegisteredNames(); // in registration order
LOAM_API bool IsModuleRegistered(HINSTANCE instance);
LOAM_API bool IsResourceModuleRegistered(HINSTANCE instance);
LOAM_API bool IsLoaded(const CUnicodeString& path);

LOAM_API void OverrideLoamObjectsVersion(int version);
LOAM_API void ResetLoamObjectsVersion();

LOAM_API void SetSettingText(const CUnicodeString& section, const CUnicodeString& name, const CUnicodeString& text);
LOAM_API void ClearSetting(const CUnicodeString& section, const CUnicodeString& name);
LOAM_API void ClearAllSettings();
// The found flag tells a missing setting from one stored as empty text, which the returned string
// alone cannot.
LOAM_API CUnicodeString GetSettingText(const CUnicodeString& section, const CUnicodeString& name, bool& found);

LOAM_API void SetSharedFilesRoot(const CUnicodeString& path);
LOAM_API void ClearSharedFilesRoot();

} // namespace Test
} // namespace LObj
