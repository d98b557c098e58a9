// UTF-8 conversion, whole-text parsing and the text forms of numbers.
#include "loamobj/unicodestring.h"
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <vector>
#include "loamobj/errors.h"

namespace LObj {

namespace {

// Converts between UTF-8 and wide text, and between text and numbers. Each wide character stands
// for one whole code point, so surrogates are not paired. The parsers accept a value only if the
// whole text matches, and leave the caller's variable alone on failure. Parsing and printing of
// numbers do not follow the process locale, but Format uses the C library's wide formatting.
const char32_t Replacement = 0xFFFD;

bool IsScalarValue(uint32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Decodes one sequence at text[i]; false for an invalid one (i is then moved by one byte).
bool DecodeUtf8(const std::string& text, size_t& i, uint32_t& c)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return false;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end of the text is
    // invalid. It is written as a subtraction because i is below the size here.
    if (text.size() - i < static_cast<size_t>(length)) {
        ++i;
        return false;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        // Each following byte adds six bits: C3 A9 starts with 3 and gives 3 << 6 | 0x29, which is
        // 0xE9.
        c = c << 6 | (next & 0x3F);
    }
    // Refuses overlong forms and surrogates: C0 80 decodes to 0, below the two-byte minimum 0x80,
    // and ED A0 80 decodes to 0xD800.
    if (c < minimum || !IsScalarValue(c)) {
        ++i;
        return false;
    }
    i += length;
    return true;
}

void AppendUtf8(std::string& out, uint32_t c)
{
    // A surrogate or a value above 0x10FFFF has no UTF-8 form, so U+FFFD is written in its place.
    if (!IsScalarValue(c)) {
        c = Replacement;
    }
    // The thresholds pick the shortest form. 0x20AC takes three bytes: E0 | 2, 80 | 2 and 80 | 2C,
    // which gives E2 82 AC.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'z') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'Z') {
        return c - L'A' + 10;
    }
    // Above any allowed radix, so the caller's digit check refuses the character.
    return 99;
}

// An optional sign, then at least one digit of the radix, the whole text, within [minimum, maximum].
bool ParseInteger(const std::wstring& text, int radix, int64_t minimum, int64_t maximum, int64_t& result)
{
    if (radix < 2 || radix > 36 || text.empty()) {
        return false;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == L'+' || text[0] == L'-') {
        negative = text[0] == L'-';
        i = 1;
    }
    if (i == text.size()) {
        return false;
    }
    // Accumulated as a negative number, which reaches the int64 minimum without overflow.
    const int64_t limit = negative ? minimum : -maximum;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= radix) {
            return false;
        }
        // Tests the next step before it is taken; the division truncates towards zero, which is
        // upwards here. For int "2147483648" the value is -214748364 and the bound (-2147483647 +
        // 8) / 10 is -214748363, so it is refused. With a minus sign the bound is -214748364 and
        // it passes.
        if (value < (limit + digit) / radix) {
            return false;
        }
        value = value * radix - digit;
    }
    result = negative ? value : -value;
    return true;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], the whole text.
bool IsDecimalNumber(const std::wstring& text)
{
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == L'+' || text[i] == L'-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == L'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass while "." and "+" do
    // not.
    if (digits == 0) {
        return false;
    }
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    // Anything left over, such as a trailing space, makes the text no number.
    return i == n;
}

locale_t CLocale()
{
    // Created once and kept, so the decimal point stays "." whatever locale the program sets.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

CUnicodeString CUnicodeString::FromUtf8(const std::string& utf8)
{
    std::wstring text;
    text.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t c = 0;
        // Each invalid byte becomes one U+FFFD, because decoding moves on by a single byte: a text
        // ending in the cut-off E2 82 yields two.
        text += static_cast<wchar_t>(DecodeUtf8(utf8, i, c) ? c : Replacement);
    }
    return CUnicodeString(std::move(text));
}

bool CUnicodeString::TryFromUtf8(const std::string& utf8, CUnicodeString& result)
{
    std::wstring text;
    text.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t c = 0;
        // The first invalid sequence ends the conversion, and result is not touched.
        if (!DecodeUtf8(utf8, i, c)) {
            return false;
        }
        text += static_cast<wchar_t>(c);
    }
    result = CUnicodeString(std::move(text));
    return true;
}

std::string CUnicodeString::ToUtf8() const
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        AppendUtf8(out, static_cast<uint32_t>(c));
    }
    return out;
}

wchar_t CUnicodeString::operator[](int i) const
{
    // Only indexes of existing characters are valid; the length itself is refused too.
    if (i < 0 || i >= Length()) {
        GenerateInternalError("loamobj", 20);
        return 0;
    }
    return text[static_cast<size_t>(i)];
}

bool CUnicodeString::Value(bool& v) const
{
    if (text == L"1" || text == L"0") {
        v = text == L"1";
        return true;
    }
    std::wstring lower;
    for (wchar_t c : text) {
        // Only A to Z are lowered, so the comparison does not depend on the locale. "TRUE" passes,
        // while "yes" or " true" does not.
        lower += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    if (lower == L"true" || lower == L"false") {
        v = lower == L"true";
        return true;
    }
    return false;
}

bool CUnicodeString::Value(int& v, int radix) const
{
    int64_t value = 0;
    // The range check is part of the parsing, so the narrowing below cannot lose bits. No prefix
    // is understood: with radix 16 "FF" gives 255, but "0xFF" fails at the x.
    if (!ParseInteger(text, radix, INT32_MIN, INT32_MAX, value)) {
        return false;
    }
    v = static_cast<int>(value);
    return true;
}

bool CUnicodeString::Value(int64_t& v, int radix) const
{
    return ParseInteger(text, radix, INT64_MIN, INT64_MAX, v);
}

bool CUnicodeString::Value(double& v) const
{
    // Screens out what strtod would take besides plain decimals: leading spaces, hexadecimal
    // forms, "inf" and "nan".
    if (!IsDecimalNumber(text)) {
        return false;
    }
    const std::string ascii = ToUtf8(); // the syntax check leaves ASCII only
    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, CLocale());
    // The finite test refuses overflow: "1e999" is good syntax but becomes infinity.
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(value)) {
        return false;
    }
    v = value;
    return true;
}

CUnicodeString UnicodeStr(bool v)
{
    return CUnicodeString(v ? L"true" : L"false");
}

CUnicodeString UnicodeStr(int v, int radix)
{
    // A bad radix is reported and, if the report returns, the number is written in decimal.
    if (radix < 2 || radix > 36) {
        GenerateInternalError("loamobj", 21);
        radix = 10;
    }
    // The longest result is a sign and 32 binary digits. to_chars writes no terminator, so the
    // text ends at result.ptr.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, radix);
    return CUnicodeString(std::wstring(buffer, result.ptr));
}

CUnicodeString UnicodeStr(int64_t v)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return CUnicodeString(std::wstring(buffer, result.ptr));
}

CUnicodeString UnicodeStr(double v)
{
    // The shortest form that reads back to the same double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return CUnicodeString(std::wstring(buffer, result.ptr));
}

CUnicodeString Format(const wchar_t* format, ...)
{
    if (format == nullptr) {
        GenerateInternalError("loamobj", 22);
        return CUnicodeString();
    }
    // vswprintf gives -1 both for a short buffer and for an encoding failure, so the buffer grows to a bound.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list args;
        // Restarted in each round, because vswprintf uses up the argument list.
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0) {
            return CUnicodeString(std::wstring(buffer.data(), static_cast<size_t>(written)));
        }
        // The size goes from 256 by fours up to 1048576, so a format that cannot succeed is given
        // up after the seventh try.
        if (buffer.size() >= (size_t(1) << 20)) {
            GenerateInternalError("loamobj", 23);
            return CUnicodeString();
        }
        buffer.resize(buffer.size() * 4);
    }
}

} // namespace LObj
