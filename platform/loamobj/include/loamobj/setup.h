// Named settings kept by the framework (process-wide, in memory).
#pragma once
#include "unicodestring.h"

namespace LObj {

// No virtual slots of its own: the slot order is CSetup's.
class LOAM_API CSetupBase {
public:
    CSetupBase(const CUnicodeString& section, const CUnicodeString& name, int setupType, int registryView);
    CUnicodeString GetString() const; // empty when nothing is stored
    void SetString(const CUnicodeString& text);

private:
    CUnicodeString section;
    CUnicodeString name;
    int setupType;
    int registryView;
};

template <class T> class CSetup;

template <> class CSetup<bool> : public CSetupBase {
public:
    CSetup(const CUnicodeString& section, const CUnicodeString& name, int setupType, int registryView, bool defaultValue)
        : CSetupBase(section, name, setupType, registryView), defaultValue(defaultValue)
    {
    }
    virtual CUnicodeString DefaultAsText() const { return ToText(defaultValue); }
    virtual ~CSetup() = default;
    virtual bool Get() const { return Parse(GetString()); }
    virtual void Set(bool v) { SetString(ToText(v)); }
    virtual bool Parse(const CUnicodeString& text) const
    {
        bool v = defaultValue;
        return text.Value(v) ? v : defaultValue;
    }
    virtual CUnicodeString ToText(bool v) const { return UnicodeStr(v); }

private:
    bool defaultValue;
};

} // namespace LObj
