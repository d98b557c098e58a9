// The settings store: process-wide, in memory, keyed by (section, name).
#include <map>
#include <mutex>
#include <utility>
#include "loamobj/setup.h"
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

// Stores setting texts in one process-wide map under a mutex. CSetupBase objects hold only their
// key and go to the map on each GetString and SetString, so objects with equal section and name
// see each other's changes. The test functions work on the same map.
struct CSettings {
    std::mutex lock;
    std::map<std::pair<std::wstring, std::wstring>, CUnicodeString> values;
};

CSettings& Settings()
{
    // Not deleted, so settings can still be read while the process exits.
    static CSettings* settings = new CSettings;
    return *settings;
}

void StoreSetting(const CUnicodeString& section, const CUnicodeString& name, const CUnicodeString& text)
{
    CSettings& settings = Settings();
    std::lock_guard<std::mutex> guard(settings.lock);
    // Adds the setting or replaces its earlier text.
    settings.values[std::make_pair(section.Str(), name.Str())] = text;
}

bool FindSetting(const CUnicodeString& section, const CUnicodeString& name, CUnicodeString& text)
{
    CSettings& settings = Settings();
    std::lock_guard<std::mutex> guard(settings.lock);
    const auto found = settings.values.find(std::make_pair(section.Str(), name.Str()));
    if (found == settings.values.end()) {
        return false;
    }
    // Copied while the lock is held, since another thread may replace or erase the entry
    // afterwards. A miss leaves the caller's text alone.
    text = found->second;
    return true;
}

} // namespace

// The type and the registry view only matter to a store in the system registry.
CSetupBase::CSetupBase(const CUnicodeString& section, const CUnicodeString& name, int setupType, int registryView) :
    section(section),
    name(name),
    setupType(setupType),
    registryView(registryView)
{
}

CUnicodeString CSetupBase::GetString() const
{
    CUnicodeString text;
    // The result is ignored on purpose: an unset name reads as the default text.
    FindSetting(section, name, text);
    return text;
}

void CSetupBase::SetString(const CUnicodeString& text)
{
    StoreSetting(section, name, text);
}

namespace Test {

void SetSettingText(const CUnicodeString& section, const CUnicodeString& name, const CUnicodeString& text)
{
    StoreSetting(section, name, text);
}

void ClearSetting(const CUnicodeString& section, const CUnicodeString& name)
{
    CSettings& settings = Settings();
    std::lock_guard<std::mutex> guard(settings.lock);
    // Removes the entry altogether, which differs from storing an empty text; clearing an absent
    // one does nothing.
    settings.values.erase(std::make_pair(section.Str(), name.Str()));
}

void ClearAllSettings()
{
    CSettings& settings = Settings();
    std::lock_guard<std::mutex> guard(settings.lock);
    settings.values.clear();
}

CUnicodeString GetSettingText(const CUnicodeString& section, const CUnicodeString& name, bool& found)
{
    CUnicodeString text;
    // Lets the caller tell a setting stored as empty text from one that is not there.
    found = FindSetting(section, name, text);
    return text;
}

} // namespace Test

} // namespace LObj
