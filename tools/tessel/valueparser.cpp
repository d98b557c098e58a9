// Parsing of the field values the host accepts on its command line, and their written forms.
#include "valueparser.h"
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Host {

// Turns the text of a field value into a typed value and writes such values back as text. Parsers
// return false for text that is not of their form; compound forms are cut at a separator and their
// parts handed to the simpler parsers. The formatters give "none" for a null object and for the
// default colour. Regions, region lists and images are made by registered name, so the libraries
// that register those names must be loaded before their parsers are called.
bool ParseInteger(const std::string& text, int64_t minValue, int64_t maxValue, int64_t& value)
{
    // strtoll skips leading blanks and would accept " 5", so they are refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    // Base 0: decimal, 0x hexadecimal and 0 octal, as C literals.
    const long long parsed = std::strtoll(text.c_str(), &end, 0);
    // end has to reach the end of the text, which refuses "12a" and also "0x", where only the 0 is
    // read. By the base rule "010" is 8. value is written only on success.
    if (errno != 0 || end != text.c_str() + text.size() || parsed < minValue || parsed > maxValue) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    // strtod also reads "inf" and "nan"; the isfinite test below refuses them.
    const double parsed = std::strtod(text.c_str(), &end);
    // An underflow still gives the nearest double (a subnormal or zero); an overflow gives no finite one.
    if ((errno != 0 && errno != ERANGE) || end != text.c_str() + text.size() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseBool(const std::string& text, bool& value)
{
    // Only these exact lower-case words count: "True" and "1" are refused, and value is then left
    // alone.
    if (text == "true" || text == "false") {
        value = text == "true";
        return true;
    }
    return false;
}

std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    // Empty text gives no parts at all, not one empty part; ParsePaintRegions relies on this to
    // read it as an empty list.
    if (text.empty()) {
        return parts;
    }
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        // Empty parts are kept: "1,,2" gives "1", "" and "2", and "5," gives "5" and "", so a
        // stray separator reaches the caller as an empty item.
        parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

namespace {

// Gives the int32_t parser the form of a plain function, so that ParseItems can be handed it just
// as it is handed ParseDouble.
bool ParseInt32(const std::string& text, int32_t& value)
{
    return CValueParser<int32_t>::Parse(text, value);
}

} // namespace

bool CValueParser<LObj::rational>::Parse(const std::string& text, LObj::rational& value)
{
    const std::vector<std::string> parts = SplitText(text, '/');
    int64_t numerator = 0;
    int64_t denominator = 1;
    // "3/4" has two parts, and a plain "3" keeps the denominator 1. The lowest int64_t is left out
    // because it has no positive counterpart.
    if (parts.empty() || parts.size() > 2 || !ParseInteger(parts[0], INT64_MIN + 1, INT64_MAX, numerator)) {
        return false;
    }
    // Starting at 1 rules out a zero denominator and leaves the sign to the numerator: "-1/2" is
    // read, "1/-2" is not.
    if (parts.size() == 2 && (!ParseInteger(parts[1], 1, INT64_MAX, denominator))) {
        return false;
    }
    value = LObj::rational(numerator, denominator);
    return true;
}

bool CValueParser<CSize>::Parse(const std::string& text, CSize& value)
{
    std::vector<int32_t> items;
    // Exactly two items around an 'x': "640x480" gives CSize(640, 480).
    if (!ParseItems(text, 'x', 2, items, ParseInt32)) {
        return false;
    }
    value = CSize(items[0], items[1]);
    return true;
}

bool CValueParser<LObj::CPoint>::Parse(const std::string& text, LObj::CPoint& value)
{
    std::vector<int32_t> items;
    if (!ParseItems(text, ',', 2, items, ParseInt32)) {
        return false;
    }
    value = LObj::CPoint(items[0], items[1]);
    return true;
}

bool CValueParser<CFPoint>::Parse(const std::string& text, CFPoint& value)
{
    std::vector<double> items;
    if (!ParseItems(text, ',', 2, items, ParseDouble)) {
        return false;
    }
    value = CFPoint(items[0], items[1]);
    return true;
}

bool CValueParser<LObj::CRect>::Parse(const std::string& text, LObj::CRect& value)
{
    std::vector<int32_t> items;
    if (!ParseItems(text, ',', 4, items, ParseInt32)) {
        return false;
    }
    value = LObj::CRect(items[0], items[1], items[2], items[3]);
    return true;
}

bool CValueParser<Image::CColor>::Parse(const std::string& text, Image::CColor& value)
{
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    // Each digit is checked because strtoul alone would also take a sign, a blank or a "0x"
    // prefix, as in "#+12345".
    for (size_t i = 1; i < 7; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    const unsigned long rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
    // The last two digits are the lowest byte, hence blue first: "#FF8000" gives blue 0x00, green
    // 0x80 and red 0xFF.
    value = Image::CColor::FromBGR(static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16));
    return true;
}

bool ParseEnumValue(const std::string& text, const std::vector<CEnumValue>& values, int64_t& value)
{
    int64_t number = 0;
    // A number is accepted only if it equals a listed value, and may be written in any form
    // ParseInteger reads. The first item that fits by name or number wins.
    const bool isNumber = ParseInteger(text, INT64_MIN, INT64_MAX, number);
    for (const CEnumValue& item : values) {
        if (text == item.Name || (isNumber && number == item.Value)) {
            value = item.Value;
            return true;
        }
    }
    return false;
}

std::string FormatInteger(int64_t value)
{
    return std::to_string(value);
}

std::string FormatDouble(double value)
{
    char text[32];
    // Looks for the shortest text that reads back as the same double: 0.25 fails with one digit
    // and stops at two. Seventeen digits are enough for any finite double; a NaN equals nothing
    // and keeps the text of the last pass.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string FormatRect(const LObj::CRect& rect)
{
    return FormatInteger(rect.left) + "," + FormatInteger(rect.top) + "," + FormatInteger(rect.right) + ","
        + FormatInteger(rect.bottom);
}

std::string FormatEnumValue(int64_t value, const std::vector<CEnumValue>& values)
{
    for (const CEnumValue& item : values) {
        if (item.Value == value) {
            return item.Name;
        }
    }
    // A value without a name is shown as its number, so nothing is hidden from the reader.
    return FormatInteger(value);
}

std::string CValueParser<LObj::rational>::Format(const LObj::rational& value)
{
    // A denominator of 1 is left out, so 3/1 is written "3", which Parse reads back as the same
    // value.
    return FormatInteger(value.Numerator())
        + (value.Denominator() == 1 ? std::string() : "/" + FormatInteger(value.Denominator()));
}

std::string CValueParser<Image::CColor>::Format(const Image::CColor& value)
{
    char text[16];
    // Tested before the top byte, so that the default colour reads "none" whatever its packed
    // value is.
    if (value.Packed == Image::CColor().Packed) {
        return "none";
    }
    if (value.Packed >> 24 != 0) {
        // Only a loaded archive holds such a colour; its packed value is all there is to show.
        std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value.Packed));
        return text;
    }
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", value.Red, value.Green, value.Blue);
    return text;
}

bool ParseRegion(const std::string& text, LObj::CPtr<Image::IRegion>& value)
{
    LObj::CRect rect;
    // The text is checked before the object is made, so on a bad rectangle value stays as it was.
    if (!CValueParser<LObj::CRect>::Parse(text, rect)) {
        return false;
    }
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.Region");
    value = dynamic_cast<Image::IRegion*>(object.Ptr());
    if (value.IsNull()) {
        // The next statement uses value, so the code depends on this call not returning.
        LObj::ReportFailedCast();
    }
    value->SetRect(rect);
    return true;
}

bool ParseImageFile(const std::string& text, LObj::CPtr<Image::IImage>& value)
{
    // Empty text is the only input refused by returning false.
    if (text.empty()) {
        return false;
    }
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.Private.ImageFileServices");
    Image::IImageFileServices* files = dynamic_cast<Image::IImageFileServices*>(object.Ptr());
    if (files == nullptr) {
        LObj::ReportFailedCast();
    }
    // A file that does not load is reported by the image core with its name.
    value = files->LoadImage(LObj::CUnicodeString::FromUtf8(text));
    return true;
}

std::string CValueParser<const Image::IImage*>::Format(const Image::IImage* value)
{
    if (value == nullptr) {
        return "none";
    }
    const LObj::CPtr<Image::IImageInfo> info = value->GetImageInfo();
    return "an image of " + FormatInteger(info->GetWidth()) + "x" + FormatInteger(info->GetHeight());
}

std::string CValueParser<Image::IReplacePaintRegions*>::Format(const Image::IReplacePaintRegions* value)
{
    if (value == nullptr) {
        return "none";
    }
    std::string text;
    for (int i = 0; i < value->GetCount(); ++i) {
        const Image::IPaintRegion* item = value->GetItem(i);
        // Items read like "0,0,10,20/#FF0000/3", joined by ';', the form ParsePaintRegions takes.
        // A region of another shape shows only as its bounding rectangle.
        text += (i == 0 ? "" : ";") + FormatRect(item->GetRegion()->GetBoundingRect()) + "/"
            + CValueParser<Image::CColor>::Format(item->GetColor()) + "/" + FormatInteger(item->GetExpansion());
    }
    return text;
}

bool ParsePaintRegions(const std::string& text, LObj::CPtr<Image::IReplacePaintRegions>& value)
{
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.ReplacePaintRegions");
    // The list is assigned before the text is read, so after a false return it holds the items
    // ahead of the bad one and should not be used.
    value = dynamic_cast<Image::IReplacePaintRegions*>(object.Ptr());
    if (value.IsNull()) {
        LObj::ReportFailedCast();
    }
    for (const std::string& item : SplitText(text, ';')) {
        const std::vector<std::string> parts = SplitText(item, '/');
        // A trailing ';' leaves an empty last item, which has no parts and is refused here.
        if (parts.size() < 2 || parts.size() > 3) {
            return false;
        }
        LObj::CPtr<Image::IRegion> region;
        Image::CColor colour;
        // Stays 0 when the third part is absent. The upper bound in the parse below lets the later
        // cast to int keep the value.
        int64_t expansion = 0;
        if (!ParseRegion(parts[0], region) || !CValueParser<Image::CColor>::Parse(parts[1], colour)
            || (parts.size() == 3 && !ParseInteger(parts[2], 0, INT32_MAX, expansion))) {
            return false;
        }
        value->AddRegion(region.Ptr(), colour, static_cast<int>(expansion));
    }
    return true;
}

std::string CValueParser<Image::IPaintRegions*>::Format(const Image::IPaintRegions* value)
{
    if (value == nullptr) {
        return "none";
    }
    std::string text;
    for (int i = 0; i < value->GetCount(); ++i) {
        const Image::IPaintRegion* item = value->GetItem(i);
        // No separator is needed, since the colour's own '#' marks where the rectangle ends. The
        // expansion is not shown.
        text += (i == 0 ? "" : ";") + FormatRect(item->GetRegion()->GetBoundingRect())
            + CValueParser<Image::CColor>::Format(item->GetColor());
    }
    return text;
}

bool ParseColouredRegions(const std::string& text, LObj::CPtr<Image::IPaintRegions>& value)
{
    LObj::CPtr<Image::IReplacePaintRegions> regions;
    // Empty text is a valid empty list, so this call serves to create the object that the loop
    // fills.
    if (!ParsePaintRegions("", regions)) {
        return false;
    }
    for (const std::string& item : SplitText(text, ';')) {
        // A rectangle has no '#', so the first one starts the colour; it stays in the second part
        // because the colour parser demands it. "0,0,10,20#FF0000" splits into "0,0,10,20" and
        // "#FF0000".
        const size_t hash = item.find('#');
        LObj::CPtr<Image::IRegion> region;
        Image::CColor colour;
        if (hash == std::string::npos || !ParseRegion(item.substr(0, hash), region)
            || !CValueParser<Image::CColor>::Parse(item.substr(hash), colour)) {
            return false;
        }
        regions->AddRegion(region.Ptr(), colour, 0);
    }
    // Assigned only once every item has been read, so a failure leaves the caller's value
    // unchanged, unlike in ParsePaintRegions.
    value = regions.Ptr();
    return true;
}

} // namespace Host
