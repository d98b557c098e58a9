// How the host reads a field value from the command line, chosen by the setter's argument type:
// numbers as C literals, flags true/false, rationals 3/2, sizes 640x480, points x,y, colours #RRGGBB,
// rectangles and regions l,t,r,b, lists and fixed-size matrices comma-separated.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>
#include <gesso/gesso.h>
#include <loamobj/loamobj.h>

namespace Host {

// Whole-text parses of the plain forms; false when the text is not of the form or out of range.
bool ParseInteger(const std::string& text, int64_t minValue, int64_t maxValue, int64_t& value);
bool ParseDouble(const std::string& text, double& value);
bool ParseBool(const std::string& text, bool& value);
// A new "Image.Region" holding the rectangle l,t,r,b.
bool ParseRegion(const std::string& text, LObj::CPtr<Image::IRegion>& value);
// Splits at the separator; an empty text gives no items.
std::vector<std::string> SplitText(const std::string& text, char separator);
// Parses each of exactly count items (any count when count is negative) with parse.
template <class T, class F> bool ParseItems(const std::string& text, char separator, int count, std::vector<T>& items,
    F parse)
{
    const std::vector<std::string> parts = SplitText(text, separator);
    if (count >= 0 && static_cast<int>(parts.size()) != count) {
        return false;
    }
    items.assign(parts.size(), T());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parse(parts[i], items[i])) {
            return false;
        }
    }
    return true;
}

// CValueParser<T>: TStorage holds a parsed value, Pass hands it to a setter taking T,
// Form names the written form in messages. A setter type without a parser does not compile.
template <class T, class = void> struct CValueParser;

template <class T> struct CValueParser<T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value>> {
    typedef T TStorage;
    static const char* Form() { return "an integer"; }
    static bool Parse(const std::string& text, T& value)
    {
        int64_t parsed = 0;
        const int64_t minValue = static_cast<int64_t>(std::numeric_limits<T>::min());
        const int64_t maxValue = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
            ? INT64_MAX
            : static_cast<int64_t>(std::numeric_limits<T>::max());
        if (!ParseInteger(text, minValue, maxValue, parsed)) {
            return false;
        }
        value = static_cast<T>(parsed);
        return true;
    }
    static T Pass(const T& value) { return value; }
};

template <> struct CValueParser<bool> {
    typedef bool TStorage;
    static const char* Form() { return "true or false"; }
    static bool Parse(const std::string& text, bool& value) { return ParseBool(text, value); }
    static bool Pass(bool value) { return value; }
};

template <class T> struct CValueParser<T, std::enable_if_t<std::is_floating_point<T>::value>> {
    typedef T TStorage;
    static const char* Form() { return "a number"; }
    static bool Parse(const std::string& text, T& value)
    {
        double parsed = 0.0;
        if (!ParseDouble(text, parsed)) {
            return false;
        }
        value = static_cast<T>(parsed);
        return true;
    }
    static T Pass(const T& value) { return value; }
};

template <> struct CValueParser<LObj::rational> {
    typedef LObj::rational TStorage;
    static const char* Form() { return "a rational such as 3/2 or -90"; }
    static bool Parse(const std::string& text, LObj::rational& value);
    static const LObj::rational& Pass(const LObj::rational& value) { return value; }
};

template <> struct CValueParser<CSize> {
    typedef CSize TStorage;
    static const char* Form() { return "a size such as 640x480"; }
    static bool Parse(const std::string& text, CSize& value);
    static const CSize& Pass(const CSize& value) { return value; }
};

template <> struct CValueParser<LObj::CPoint> {
    typedef LObj::CPoint TStorage;
    static const char* Form() { return "a point x,y"; }
    static bool Parse(const std::string& text, LObj::CPoint& value);
    static const LObj::CPoint& Pass(const LObj::CPoint& value) { return value; }
};

template <> struct CValueParser<CFPoint> {
    typedef CFPoint TStorage;
    static const char* Form() { return "a point x,y"; }
    static bool Parse(const std::string& text, CFPoint& value);
    static const CFPoint& Pass(const CFPoint& value) { return value; }
};

template <> struct CValueParser<LObj::CRect> {
    typedef LObj::CRect TStorage;
    static const char* Form() { return "a rectangle l,t,r,b"; }
    static bool Parse(const std::string& text, LObj::CRect& value);
    static const LObj::CRect& Pass(const LObj::CRect& value) { return value; }
};

template <> struct CValueParser<Image::CColor> {
    typedef Image::CColor TStorage;
    static const char* Form() { return "a colour #RRGGBB"; }
    static bool Parse(const std::string& text, Image::CColor& value);
    static const Image::CColor& Pass(const Image::CColor& value) { return value; }
};

// A region is given as its rectangle and made by the image core.
template <class R> struct CValueParser<R*, std::enable_if_t<std::is_same<std::remove_const_t<R>, Image::IRegion>::value>> {
    typedef LObj::CPtr<Image::IRegion> TStorage;
    static const char* Form() { return "a rectangle l,t,r,b"; }
    static bool Parse(const std::string& text, LObj::CPtr<Image::IRegion>& value) { return ParseRegion(text, value); }
    static R* Pass(const LObj::CPtr<Image::IRegion>& value) { return value.Ptr(); }
};

template <class T> struct CValueParser<LObj::CArray<T>> {
    typedef LObj::CArray<T> TStorage;
    static const char* Form() { return "a comma-separated list"; }
    static bool Parse(const std::string& text, LObj::CArray<T>& value)
    {
        std::vector<T> items;
        if (!ParseItems(text, ',', -1, items, CValueParser<T>::Parse)) {
            return false;
        }
        value.DeleteAll();
        for (const T& item : items) {
            value.Add(item);
        }
        return true;
    }
    static const LObj::CArray<T>& Pass(const LObj::CArray<T>& value) { return value; }
};

// A fixed-size matrix, row by row, exactly N values.
template <class T, size_t N> struct CValueParser<T[N]> {
    struct TStorage {
        T Values[N];
    };
    static const char* Form() { return "a comma-separated matrix of fixed size"; }
    static bool Parse(const std::string& text, TStorage& value)
    {
        std::vector<T> items;
        if (!ParseItems(text, ',', static_cast<int>(N), items, CValueParser<T>::Parse)) {
            return false;
        }
        std::copy(items.begin(), items.end(), value.Values);
        return true;
    }
    static const T (&Pass(const TStorage& value))[N] { return value.Values; }
};

} // namespace Host
