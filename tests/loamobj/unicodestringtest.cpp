// UTF-8 conversion, whole-text parsing and the text forms of numbers.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include "reports.h"

namespace {

using LObj::CUnicodeString;

TEST(UnicodeStringTest, Utf8RoundTripsEveryPlane)
{
    // The code points cover encodings of one to four bytes. The last three lie above 0xFFFF and
    // stand as single elements, so wchar_t must have 32 bits here.
    const std::wstring text = {L'A', 0xE9, 0x3B1, 0x20AC, 0xFFFD, 0x10000, 0x1F600, 0x10FFFF};
    const std::string utf8 = CUnicodeString(text).ToUtf8();
    EXPECT_EQ(utf8, "A\xC3\xA9\xCE\xB1\xE2\x82\xAC\xEF\xBF\xBD\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(CUnicodeString::FromUtf8(utf8).Str(), text);
    CUnicodeString strict;
    // The text holds a genuine U+FFFD, so strict conversion must not take that character for a
    // sign of bad input.
    EXPECT_TRUE(CUnicodeString::TryFromUtf8(utf8, strict));
    EXPECT_EQ(strict.Str(), text);
}

TEST(UnicodeStringTest, InvalidUtf8IsRefusedOrReplaced)
{
    // Each entry breaks one rule of UTF-8. The overlong forms both spell 0x2F, in two and in three
    // bytes; the surrogate is 0xD800, and F4 90 80 80 would be 0x110000, one past the last code
    // point.
    const char* invalid[] = {
        "\x80",             // lone continuation
        "\xC3",             // truncated
        "\xC0\xAF",         // overlong slash
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "a\xE2\x82",        // truncated at the end
        "\xFF",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        CUnicodeString result(L"untouched");
        EXPECT_FALSE(CUnicodeString::TryFromUtf8(text, result));
        // The strict form leaves its output alone on failure.
        EXPECT_EQ(result, L"untouched");
        // The lenient form marks the damage. How many marks it writes for one bad sequence is left
        // open here.
        EXPECT_NE(CUnicodeString::FromUtf8(text).Str().find(wchar_t(0xFFFD)), std::wstring::npos);
    }
    // Code points that are no Unicode scalar values are written as U+FFFD.
    EXPECT_EQ(CUnicodeString(std::wstring{wchar_t(0xD800), wchar_t(0x110000)}).ToUtf8(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnicodeStringTest, OperatorsAndIndex)
{
    CUnicodeString a(L"ab");
    a += L"c";
    EXPECT_EQ(a + L"d", L"abcd");
    // The order is that of the character codes: 'B' is 0x42 and 'a' is 0x61, so capitals come
    // first.
    EXPECT_TRUE(CUnicodeString(L"B") < CUnicodeString(L"a")); // ordinal
    EXPECT_NE(CUnicodeString(L"a"), CUnicodeString(L"A"));
    EXPECT_EQ(a[2], L'c');
    // The sum above made a new string; a itself still has three characters.
    EXPECT_EQ(a.Length(), 3);
    EXPECT_TRUE(CUnicodeString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    // Valid indexes are 0 to 2. The position after the last character is refused as well and does
    // not yield a terminator.
    EXPECT_INTERNAL_ERROR(a[3], "loamobj", 20);
    EXPECT_INTERNAL_ERROR(a[-1], "loamobj", 20);
    // Equal text must hash as the wide string does.
    EXPECT_EQ(std::hash<CUnicodeString>()(a), std::hash<std::wstring>()(L"abc"));
}

TEST(UnicodeStringTest, BoolValues)
{
    const struct {
        const wchar_t* text;
        bool parses;
        bool value;
    } cases[] = {
        {L"true", true, true}, {L"TRUE", true, true}, {L"True", true, true}, {L"false", true, false},
        {L"FaLsE", true, false}, {L"1", true, true}, {L"0", true, false}, {L"", false, false}, {L" true", false, false},
        {L"true ", false, false}, {L"yes", false, false}, {L"2", false, false}, {L"01", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The variable starts as the opposite of the expected value, so a parse that reports
        // success without writing is noticed. For text that does not parse, the same start value
        // must survive.
        bool v = !c.value;
        const bool untouched = v;
        EXPECT_EQ(CUnicodeString(c.text).Value(v), c.parses);
        EXPECT_EQ(v, c.parses ? c.value : untouched);
    }
}

TEST(UnicodeStringTest, IntegerValues)
{
    // A radix from 2 to 36 is accepted, and the whole text must be digits after at most one sign.
    // For "zz" in radix 36 the value is 35 * 36 + 35 = 1295. In radix 16, "80000000" is one above
    // INT_MAX and is refused, not wrapped to a negative number. A 0x prefix is refused even in
    // radix 16, and a radix of 1 or 37 gives false without a report.
    const struct {
        const wchar_t* text;
        int radix;
        bool parses;
        int value;
    } cases[] = {
        {L"0", 10, true, 0}, {L"-0", 10, true, 0}, {L"+17", 10, true, 17}, {L"2147483647", 10, true, INT_MAX},
        {L"-2147483648", 10, true, INT_MIN}, {L"2147483648", 10, false, 0}, {L"-2147483649", 10, false, 0},
        {L"99999999999999999999", 10, false, 0}, {L"ff", 16, true, 255}, {L"-FF", 16, true, -255},
        {L"7fffffff", 16, true, INT_MAX}, {L"80000000", 16, false, 0}, {L"101", 2, true, 5}, {L"2", 2, false, 0},
        {L"zz", 36, true, 1295}, {L"1", 1, false, 0}, {L"1", 37, false, 0}, {L"", 10, false, 0}, {L"-", 10, false, 0},
        {L"+", 10, false, 0}, {L" 1", 10, false, 0}, {L"1 ", 10, false, 0}, {L"1.0", 10, false, 0},
        {L"0x10", 16, false, 0}, {L"--1", 10, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects 12345, so finding it afterwards proves that nothing was written.
        int v = 12345;
        EXPECT_EQ(CUnicodeString(c.text).Value(v, c.radix), c.parses);
        EXPECT_EQ(v, c.parses ? c.value : 12345);
    }
    int64_t wide = 0;
    EXPECT_TRUE(CUnicodeString(L"-9223372036854775808").Value(wide));
    EXPECT_EQ(wide, INT64_MIN);
    EXPECT_TRUE(CUnicodeString(L"9223372036854775807").Value(wide));
    EXPECT_EQ(wide, INT64_MAX);
    EXPECT_FALSE(CUnicodeString(L"9223372036854775808").Value(wide));
    EXPECT_FALSE(CUnicodeString(L"-9223372036854775809").Value(wide));
    // The two refused texts, each one past a limit, left the last good value in place.
    EXPECT_EQ(wide, INT64_MAX);
}

TEST(UnicodeStringTest, DoubleValues)
{
    // Too small and too large are treated differently: 1e-400 is accepted as 0, while 1e400 is
    // refused. A point may lead or end the number as long as there is a digit. Hexadecimal forms,
    // inf and nan are refused although the C library's strtod takes them, and a comma is no
    // decimal point.
    const struct {
        const wchar_t* text;
        bool parses;
        double value;
    } cases[] = {
        {L"0", true, 0.0}, {L"1.5", true, 1.5}, {L"-2.25e3", true, -2250.0}, {L"+.5", true, 0.5}, {L"5.", true, 5.0},
        {L"1E-2", true, 0.01}, {L"1e+2", true, 100.0}, {L"1e-400", true, 0.0}, {L"inf", false, 0},
        {L"-infinity", false, 0}, {L"nan", false, 0}, {L"1e400", false, 0}, {L"0x1p3", false, 0}, {L".", false, 0},
        {L"", false, 0}, {L"1e", false, 0}, {L"e5", false, 0}, {L" 1", false, 0}, {L"1,5", false, 0},
        {L"1.5x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 42.0;
        EXPECT_EQ(CUnicodeString(c.text).Value(v), c.parses);
        // The comparison is exact, so "1E-2" has to round to the same double as the literal 0.01.
        EXPECT_EQ(v, c.parses ? c.value : 42.0);
    }
}

TEST(UnicodeStringTest, NumbersRoundTripThroughTheirText)
{
    EXPECT_EQ(LObj::UnicodeStr(true), L"true");
    EXPECT_EQ(LObj::UnicodeStr(false), L"false");
    EXPECT_EQ(LObj::UnicodeStr(0.0), L"0");
    // The text is the short form that reads back to the same double, not the longer expansion of
    // its binary value.
    EXPECT_EQ(LObj::UnicodeStr(0.1), L"0.1");
    EXPECT_EQ(LObj::UnicodeStr(-2.5), L"-2.5");
    EXPECT_EQ(LObj::UnicodeStr(255, 16), L"ff");
    EXPECT_EQ(LObj::UnicodeStr(INT_MIN), L"-2147483648");
    EXPECT_EQ(LObj::UnicodeStr(INT64_MIN), L"-9223372036854775808");
    // Writing in a bad radix is an internal error, whereas parsing in one just returns false.
    EXPECT_INTERNAL_ERROR(LObj::UnicodeStr(1, 1), "loamobj", 21);

    // These include the largest double, the smallest normal and the smallest subnormal one, a
    // value that needs 17 digits, and negative zero.
    const double doubles[] = {1.0 / 3.0, 1e-300, -1e300, DBL_MAX, DBL_MIN, 4.9e-324, 123456789.125, 2.0 / 3.0 * 1e21,
        0.30000000000000004, -0.0};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        double back = 0;
        ASSERT_TRUE(LObj::UnicodeStr(d).Value(back));
        // The bytes are compared because == treats -0.0 and 0.0 as equal and would miss a lost
        // sign.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
    }
    for (int radix : {2, 8, 10, 16, 36}) {
        // INT_MIN is the hard value: its magnitude does not fit an int, so it cannot simply be
        // negated before its digits are written.
        for (int v : {INT_MIN, -1, 0, 1, 12345, INT_MAX}) {
            int back = 0;
            ASSERT_TRUE(LObj::UnicodeStr(v, radix).Value(back, radix));
            EXPECT_EQ(back, v);
        }
    }
    int64_t back = 0;
    ASSERT_TRUE(LObj::UnicodeStr(int64_t(INT64_MIN)).Value(back));
    EXPECT_EQ(back, INT64_MIN);
}

TEST(UnicodeStringTest, FormatFollowsWidePrintf)
{
    EXPECT_EQ(LObj::Format(L"%d x %d", 32512, 32512), L"32512 x 32512");
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(LObj::Format(L"%ls=%.2f", L"k\u00e9y", 1.005), L"k\u00e9y=1.00");
    const std::wstring longText(5000, L'w');
    // Long output must not be cut: 5000 characters and two brackets make 5002.
    EXPECT_EQ(LObj::Format(L"[%ls]", longText.c_str()).Length(), 5002);
    EXPECT_EQ(LObj::Format(L""), L"");
}

} // namespace
