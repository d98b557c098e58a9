// The framework's wide string, its parsing and its formatting.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "platform.h"

namespace LObj {

class LOAM_API CUnicodeString {
public:
    CUnicodeString() = default;
    CUnicodeString(const wchar_t* text) : text(text ? text : L"") {}
    CUnicodeString(std::wstring text) : text(std::move(text)) {}

    // Invalid sequences become U+FFFD.
    static CUnicodeString FromUtf8(const std::string& utf8);
    // Strict: false for invalid UTF-8 (overlong forms, surrogates, beyond U+10FFFF), result untouched.
    static bool TryFromUtf8(const std::string& utf8, CUnicodeString& result);
    // Code points that are not Unicode scalar values become U+FFFD.
    std::string ToUtf8() const;

    const wchar_t* Ptr() const { return text.c_str(); }
    const std::wstring& Str() const { return text; }
    int Length() const { return static_cast<int>(text.size()); }
    bool IsEmpty() const { return text.empty(); }
    wchar_t operator[](int i) const; // range-checked

    bool operator==(const CUnicodeString& o) const { return text == o.text; }
    bool operator!=(const CUnicodeString& o) const { return text != o.text; }
    bool operator<(const CUnicodeString& o) const { return text < o.text; }
    CUnicodeString operator+(const CUnicodeString& o) const { return CUnicodeString(text + o.text); }
    CUnicodeString& operator+=(const CUnicodeString& o) { text += o.text; return *this; }

    // Whole-text parses; on failure they return false and leave v unchanged.
    bool Value(bool& v) const;                   // "true", "false", "1", "0"
    bool Value(int& v, int radix = 10) const;
    bool Value(int64_t& v, int radix = 10) const;
    bool Value(double& v) const;                 // finite C-locale numbers only

private:
    std::wstring text;
};

LOAM_API CUnicodeString UnicodeStr(bool v);
LOAM_API CUnicodeString UnicodeStr(int v, int radix = 10);
LOAM_API CUnicodeString UnicodeStr(int64_t v);
LOAM_API CUnicodeString UnicodeStr(double v); // shortest text that reads back exactly

// C wide printf rules (%ls for wide strings).
LOAM_API CUnicodeString Format(const wchar_t* format, ...);

} // namespace LObj

template <> struct std::hash<LObj::CUnicodeString> {
    size_t operator()(const LObj::CUnicodeString& s) const { return std::hash<std::wstring>()(s.Str()); }
};
