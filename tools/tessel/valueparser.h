// How the host reads a field value from the command line, chosen by the setter's argument type, and writes
// a getter's value back in the same form: numbers as C literals, flags true/false, rationals 3/2, sizes
// 640x480, points x,y, colours #RRGGBB, rectangles and regions l,t,r,b, lists and fixed-size matrices
// comma-separated, enumerations by the names of their values.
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

enum TSyntax { VS_Integer, VS_Number, VS_Flag, VS_Rational, VS_Size, VS_Point, VS_Colour, VS_Rectangle, VS_List,
    VS_Matrix, VS_Enumeration, VS_Object, VS_File };

struct CEnumValue {
    const char* Name;
    int64_t Value;
};

// The names of an enumeration's values, for a setter that takes the enumeration: specialised once per
// enumeration with TESSEL_HOST_ENUM beside the field table that first uses it. An enumeration without
// names does not compile.
template <class E> struct CEnumNames;

#define TESSEL_HOST_ENUM(E, ...)                                                                         \
    template <> struct Host::CEnumNames<E> {                                                             \
        static const std::vector<Host::CEnumValue>& Values()                                             \
        {                                                                                                \
            static const std::vector<Host::CEnumValue> values = { __VA_ARGS__ };                         \
            return values;                                                                               \
        }                                                                                                \
    }

// Whole-text parses of the plain forms; false when the text is not of the form or out of range.
bool ParseInteger(const std::string& text, int64_t minValue, int64_t maxValue, int64_t& value);
bool ParseDouble(const std::string& text, double& value);
bool ParseBool(const std::string& text, bool& value);
// A new "Image.Region" holding the rectangle l,t,r,b.
bool ParseRegion(const std::string& text, LObj::CPtr<Image::IRegion>& value);
// A name of values, or the number of one of them.
bool ParseEnumValue(const std::string& text, const std::vector<CEnumValue>& values, int64_t& value);
// The written forms of the getters' values.
std::string FormatInteger(int64_t value);
// The shortest text that reads back as the same double.
std::string FormatDouble(double value);
std::string FormatRect(const LObj::CRect& rect);
std::string FormatEnumValue(int64_t value, const std::vector<CEnumValue>& values);
template <class T, class F> std::string FormatItems(const T* items, size_t count, F format, const char* separator = ",")
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : separator) + format(items[i]);
    }
    return text;
}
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

// CValueParser<T>: TStorage holds a parsed value, Pass hands it to a setter taking T, Form names the
// written form in messages, Syntax its kind, Format writes a getter's value. A setter type without a
// parser does not compile.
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
    static constexpr TSyntax Syntax = VS_Integer;
    static std::string Format(T value) { return FormatInteger(static_cast<int64_t>(value)); }
};

template <> struct CValueParser<bool> {
    typedef bool TStorage;
    static const char* Form() { return "true or false"; }
    static bool Parse(const std::string& text, bool& value) { return ParseBool(text, value); }
    static bool Pass(bool value) { return value; }
    static constexpr TSyntax Syntax = VS_Flag;
    static std::string Format(bool value) { return value ? "true" : "false"; }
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
    static constexpr TSyntax Syntax = VS_Number;
    static std::string Format(T value) { return FormatDouble(static_cast<double>(value)); }
};

// An enumeration by the names of its values, or by the number of one of them.
template <class E> struct CValueParser<E, std::enable_if_t<std::is_enum<E>::value>> {
    typedef E TStorage;
    static const char* Form()
    {
        static const std::string form = "one of " + FormatItems(CEnumNames<E>::Values().data(),
            CEnumNames<E>::Values().size(), [](const CEnumValue& value) { return std::string(value.Name); }, ", ");
        return form.c_str();
    }
    static bool Parse(const std::string& text, E& value)
    {
        int64_t parsed = 0;
        if (!ParseEnumValue(text, CEnumNames<E>::Values(), parsed)) {
            return false;
        }
        value = static_cast<E>(parsed);
        return true;
    }
    static E Pass(E value) { return value; }
    static constexpr TSyntax Syntax = VS_Enumeration;
    static std::string Format(E value) { return FormatEnumValue(static_cast<int64_t>(value), CEnumNames<E>::Values()); }
};

template <> struct CValueParser<LObj::rational> {
    typedef LObj::rational TStorage;
    static const char* Form() { return "a rational such as 3/2 or -90"; }
    static bool Parse(const std::string& text, LObj::rational& value);
    static const LObj::rational& Pass(const LObj::rational& value) { return value; }
    static constexpr TSyntax Syntax = VS_Rational;
    static std::string Format(const LObj::rational& value);
};

template <> struct CValueParser<CSize> {
    typedef CSize TStorage;
    static const char* Form() { return "a size such as 640x480"; }
    static bool Parse(const std::string& text, CSize& value);
    static const CSize& Pass(const CSize& value) { return value; }
    static constexpr TSyntax Syntax = VS_Size;
    static std::string Format(const CSize& value) { return FormatInteger(value.Width) + "x" + FormatInteger(value.Height); }
};

template <> struct CValueParser<LObj::CPoint> {
    typedef LObj::CPoint TStorage;
    static const char* Form() { return "a point x,y"; }
    static bool Parse(const std::string& text, LObj::CPoint& value);
    static const LObj::CPoint& Pass(const LObj::CPoint& value) { return value; }
    static constexpr TSyntax Syntax = VS_Point;
    static std::string Format(const LObj::CPoint& value) { return FormatInteger(value.x) + "," + FormatInteger(value.y); }
};

template <> struct CValueParser<CFPoint> {
    typedef CFPoint TStorage;
    static const char* Form() { return "a point x,y"; }
    static bool Parse(const std::string& text, CFPoint& value);
    static const CFPoint& Pass(const CFPoint& value) { return value; }
    static constexpr TSyntax Syntax = VS_Point;
    static std::string Format(const CFPoint& value) { return FormatDouble(value.x) + "," + FormatDouble(value.y); }
};

template <> struct CValueParser<LObj::CRect> {
    typedef LObj::CRect TStorage;
    static const char* Form() { return "a rectangle l,t,r,b"; }
    static bool Parse(const std::string& text, LObj::CRect& value);
    static const LObj::CRect& Pass(const LObj::CRect& value) { return value; }
    static constexpr TSyntax Syntax = VS_Rectangle;
    static std::string Format(const LObj::CRect& value) { return FormatRect(value); }
};

template <> struct CValueParser<Image::CColor> {
    typedef Image::CColor TStorage;
    static const char* Form() { return "a colour #RRGGBB"; }
    static bool Parse(const std::string& text, Image::CColor& value);
    static const Image::CColor& Pass(const Image::CColor& value) { return value; }
    static constexpr TSyntax Syntax = VS_Colour;
    // A colour never set is written "none", one of a packed value the parser does not make 0xPPPPPPPP.
    static std::string Format(const Image::CColor& value);
};

// A region is given as its rectangle and made by the image core.
template <class R> struct CValueParser<R*, std::enable_if_t<std::is_same<std::remove_const_t<R>, Image::IRegion>::value>> {
    typedef LObj::CPtr<Image::IRegion> TStorage;
    static const char* Form() { return "a rectangle l,t,r,b"; }
    static bool Parse(const std::string& text, LObj::CPtr<Image::IRegion>& value) { return ParseRegion(text, value); }
    static R* Pass(const LObj::CPtr<Image::IRegion>& value) { return value.Ptr(); }
    static constexpr TSyntax Syntax = VS_Rectangle;
    // No region is written "none", a region of another shape as its bounding rectangle.
    static std::string Format(const Image::IRegion* value)
    {
        return value == nullptr ? "none" : FormatRect(value->GetBoundingRect());
    }
};

bool ParseImageFile(const std::string& text, LObj::CPtr<Image::IImage>& value);
bool ParsePaintRegions(const std::string& text, LObj::CPtr<Image::IReplacePaintRegions>& value);
bool ParseColouredRegions(const std::string& text, LObj::CPtr<Image::IPaintRegions>& value);

// An image is given as the path of an image file, loaded by the image core.
template <> struct CValueParser<const Image::IImage*> {
    typedef LObj::CPtr<Image::IImage> TStorage;
    static const char* Form() { return "an image file"; }
    static bool Parse(const std::string& text, LObj::CPtr<Image::IImage>& value) { return ParseImageFile(text, value); }
    static const Image::IImage* Pass(const LObj::CPtr<Image::IImage>& value) { return value.Ptr(); }
    static constexpr TSyntax Syntax = VS_File;
    // An image held is written by its size: the file it came from is not kept.
    static std::string Format(const Image::IImage* value);
};

// Paint regions: items l,t,r,b/#RRGGBB/expansion joined by ';', the expansion optional (0).
template <> struct CValueParser<Image::IReplacePaintRegions*> {
    typedef LObj::CPtr<Image::IReplacePaintRegions> TStorage;
    static const char* Form() { return "paint regions l,t,r,b/#RRGGBB[/expansion];..."; }
    static bool Parse(const std::string& text, LObj::CPtr<Image::IReplacePaintRegions>& value)
    {
        return ParsePaintRegions(text, value);
    }
    static Image::IReplacePaintRegions* Pass(const LObj::CPtr<Image::IReplacePaintRegions>& value) { return value.Ptr(); }
    static constexpr TSyntax Syntax = VS_Object;
    static std::string Format(const Image::IReplacePaintRegions* value);
};

// Paint regions to fill: items l,t,r,b#RRGGBB joined by ';', coordinates free to leave the image.
template <> struct CValueParser<Image::IPaintRegions*> {
    typedef LObj::CPtr<Image::IPaintRegions> TStorage;
    static const char* Form() { return "paint regions l,t,r,b#RRGGBB;..."; }
    static bool Parse(const std::string& text, LObj::CPtr<Image::IPaintRegions>& value)
    {
        return ParseColouredRegions(text, value);
    }
    static Image::IPaintRegions* Pass(const LObj::CPtr<Image::IPaintRegions>& value) { return value.Ptr(); }
    static constexpr TSyntax Syntax = VS_Object;
    static std::string Format(const Image::IPaintRegions* value);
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
    static constexpr TSyntax Syntax = VS_List;
    static std::string Format(const LObj::CArray<T>& value)
    {
        std::vector<T> items;
        for (int i = 0; i < value.Size(); ++i) {
            items.push_back(value[i]);
        }
        return FormatItems(items.data(), items.size(), CValueParser<T>::Format);
    }
};

// A fixed-size matrix, row by row, exactly N values.
template <class T, size_t N> struct CValueParser<T[N]> {
    struct TStorage {
        T Values[N];
    };
    static const char* Form()
    {
        static const std::string form =
            "exactly " + std::to_string(N) + " comma-separated values, each " + CValueParser<T>::Form();
        return form.c_str();
    }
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
    static constexpr TSyntax Syntax = VS_Matrix;
    static std::string Format(const T (&value)[N]) { return FormatItems(value, N, CValueParser<T>::Format); }
};

} // namespace Host
