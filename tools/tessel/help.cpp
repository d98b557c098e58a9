// The host's help, from the registry's rows, the field tables and fresh objects of the classes.
#include "help.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gesso/gesso.h>
#include "modulehost.h"
#include "names.h"
#include "registryrows.h"

namespace Host {

namespace {

// Whether the text sets the field of a fresh object of the class: read by its parser and taken by its setter.
bool Takes(const CParamsClass& paramsClass, const CField& field, const std::string& text)
{
    // Each trial gets its own object, so a value set by one cannot affect the next. If creation
    // gives null, the cast in Set fails and the answer is false.
    const LObj::CPtr<LObj::IObject> params = LObj::DoCreateObject(paramsClass.Name);
    try {
        // A setter may refuse a value by throwing; that counts the same as text its parser
        // refuses.
        return field.Set(params.Ptr(), text) == SR_Done;
    } catch (const std::exception&) {
        return false;
    }
}

// Between a refused value and a taken one, the taken value next to the refused ones: taken holds from the
// boundary to the taken end and fails beyond it.
template <class F> int64_t Boundary(int64_t refused, int64_t taken, F accepts)
{
    // Halves the gap until the two values are neighbours; refused may lie below or above taken.
    // With refused 0, taken 10 and values from 4 up accepted, the middles are 5 (taken), 2 and 3
    // (refused) and 4 (taken), and 4 is returned. The two must differ at the start, as a gap of 0
    // would never end the loop.
    for (;;) {
        // Worked out in 128 bits because the orders of doubles reach almost to both ends of
        // int64_t, so their difference, or the sum below, can exceed 64 bits.
        const __int128 gap = static_cast<__int128>(taken) - refused;
        if (gap == 1 || gap == -1) {
            return taken;
        }
        const int64_t middle = static_cast<int64_t>((static_cast<__int128>(refused) + taken) / 2);
        (accepts(middle) ? taken : refused) = middle;
    }
}

std::string IntegerRange(const CParamsClass& paramsClass, const CField& field, int64_t start)
{
    // Start must be a value the field takes, and the search assumes one unbroken span around it.
    // For a setter of odd values from 3 to 31, upFrom first holds at 2, which is refused itself,
    // so lowest becomes 3; downFrom last holds at 32, so highest becomes 31. The text is then
    // "from 3 to 31, odd values".
    const auto taken = [&](int64_t value) { return Takes(paramsClass, field, FormatInteger(value)); };
    // Searched as taken or next to a taken value, so that a setter of odd values only gives one span; a bound
    // at an int32 limit is the type's, not shown.
    const auto upFrom = [&](int64_t value) { return taken(value) || taken(value + 1); };
    const auto downFrom = [&](int64_t value) { return taken(value) || taken(value - 1); };
    // Both limits lie far beyond int32, yet leave room for value + 1 and value - 1 without
    // overflowing int64_t.
    const int64_t lowLimit = -(int64_t{ 1 } << 62);
    const int64_t highLimit = int64_t{ 1 } << 62;
    int64_t lowest = lowLimit;
    int64_t highest = highLimit;
    // If the far limit itself is taken there is no bound to search for, and Boundary would lack
    // the refused end it needs.
    if (!upFrom(lowLimit)) {
        lowest = Boundary(lowLimit, start, upFrom);
        lowest = taken(lowest) ? lowest : lowest + 1;
    }
    if (!downFrom(highLimit)) {
        highest = Boundary(highLimit, start, downFrom);
        highest = taken(highest) ? highest : highest - 1;
    }
    // A bound is shown only when it is tighter than int32: lowest 1 with highest INT32_MAX gives
    // "at least 1".
    const bool lowBound = lowest > INT32_MIN;
    const bool highBound = highest < INT32_MAX;
    std::string text = lowBound && highBound ? "from " + FormatInteger(lowest) + " to " + FormatInteger(highest)
        : lowBound                           ? "at least " + FormatInteger(lowest)
        : highBound                          ? "at most " + FormatInteger(highest)
                                             : "";
    // Parity is tested from a value known to be taken: the shown low bound, or else start. If the
    // next value is refused and the one after it taken, the setter skips every other value there;
    // a span of one value gets no such note, since from + 2 is refused too. Comparing the
    // remainder with 0 also works for negative odd values, whose remainder is -1.
    const int64_t from = lowBound ? lowest : start;
    if (!taken(from + 1) && taken(from + 2)) {
        text += std::string(text.empty() ? "" : ", ") + (from % 2 == 0 ? "even values" : "odd values");
    }
    return text;
}

// Doubles in the order of their values as integers, so that the search halves the doubles between two.
int64_t Order(double value)
{
    // The bits of a non-negative IEEE double already grow with its value. A negative one has the
    // sign bit set and its magnitude grows the other way, so the sign bit is dropped and the rest
    // negated: 1.0 and -1.0 get opposite orders. Both zeros get order 0, and neighbouring doubles
    // get neighbouring integers, which is what Boundary steps through.
    int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits < 0 ? -(bits & INT64_MAX) : bits;
}

double FromOrder(int64_t order)
{
    // Undoes Order by setting the sign bit on the magnitude of a negative order. Order 0 comes
    // back as positive zero, so negative zero is not tried.
    const int64_t bits = order < 0 ? (-order) | INT64_MIN : order;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string NumberRange(const CParamsClass& paramsClass, const CField& field, double start)
{
    // Each candidate goes through its text form, so the parser's limits count as well as the
    // setter's.
    const auto taken = [&](int64_t order) { return Takes(paramsClass, field, FormatDouble(FromOrder(order))); };
    // The largest finite doubles of either sign. A side on which this end is taken has no bound
    // and is left out of the text.
    const int64_t lowestOrder = Order(-1.7976931348623157e308);
    const int64_t highestOrder = Order(1.7976931348623157e308);
    const bool lowOpen = taken(lowestOrder);
    const bool highOpen = taken(highestOrder);
    // The bound the shorter number writes: "at least 0.5" rather than "above 0.49999999999999994".
    const auto bound = [&](int64_t first, int64_t outside, const char* inclusive, const char* exclusive) {
        // In is the last value taken and out its refused neighbour. For a setter that wants more
        // than 0, in is the smallest subnormal double and out is zero, so the shorter text gives
        // the "above" form. On equal length the inclusive form is used.
        const std::string in = FormatDouble(FromOrder(first));
        const std::string out = FormatDouble(FromOrder(outside));
        return in.size() <= out.size() ? std::string(inclusive) + in : std::string(exclusive) + out;
    };
    std::string low;
    std::string high;
    if (!lowOpen) {
        const int64_t first = Boundary(lowestOrder, Order(start), taken);
        // One step down in order is the next smaller double, which Boundary has found to be
        // refused.
        low = bound(first, first - 1, "at least ", "above ");
    }
    if (!highOpen) {
        const int64_t last = Boundary(highestOrder, Order(start), taken);
        high = bound(last, last + 1, "at most ", "below ");
    }
    // With neither side bounded both strings are empty, and so is the result, which the caller
    // leaves out of the line.
    return low.empty() ? high : high.empty() ? low : low + " and " + high;
}

std::string FieldLines(const CParamsClass& paramsClass)
{
    if (paramsClass.Fields.empty()) {
        return "  (no fields)\n";
    }
    // The longest name sets the column for all the forms, two spaces after it. With Operation as
    // the longest, at 9 letters, Radius is followed by 9 + 2 - 6 = 5 spaces.
    size_t width = 0;
    for (const CField& field : paramsClass.Fields) {
        width = std::max(width, field.Name.size());
    }
    // One object serves for all the defaults, since the getters take it as const; the range trials
    // below make objects of their own. If it is null, plain fields show "default unknown".
    const LObj::CPtr<LObj::IObject> fresh = LObj::DoCreateObject(paramsClass.Name);
    std::string text;
    for (const CField& field : paramsClass.Fields) {
        std::string value;
        std::string line = "  " + field.Name + std::string(width + 2 - field.Name.size(), ' ') + field.Form;
        if (field.Syntax == VS_File) {
            line += "; holds no value of its own";
        } else if (field.Syntax == VS_Object) {
            // The getter of a held object would give its whole archive in hexadecimal, so the line
            // says this instead.
            line += "; default: the fresh object's own";
        } else if (field.Get && !fresh.IsNull() && field.Get(fresh.Ptr(), value)) {
            line += "; default " + value;
        } else {
            line += "; default unknown";
        }
        const std::string range = AcceptedRange(paramsClass, field);
        text += line + (range.empty() ? "" : "; " + range) + "\n";
    }
    return text;
}

// Tiny images of each colority for trying a transformer: gray made here, RGB and bitonal from it by the
// module's own conversions.
std::vector<LObj::CPtr<Image::IImage>> ProbeImages()
{
    const int width = 14;
    const int height = 10;
    const LObj::CPtr<Image::IImageServices> services =
        CreateNamedObject<Image::IImageServices>(L"Image.ImageServices", "the image services");
    LObj::CPtr<Image::IImage> gray = services->CreateWritableGrayImage(width, height, 300, 1);
    const LObj::CPtr<LObj::IObject> writerObject = gray->GetWriter();
    auto* writer = dynamic_cast<Image::IGrayImageWriter*>(writerObject.Ptr());
    if (writer == nullptr) {
        LObj::ReportFailedCast();
    }
    // Each row is filled through the writer's line buffer and released before the next one is
    // asked for.
    for (int y = 0; y < height; ++y) {
        Image::CGrayColor* row = writer->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            // The tone changes along both axes, so the image is not flat: x 3 and y 2 give 111 +
            // 182 = 293, stored as 37.
            row[x].Value = static_cast<uint8_t>((x * 37 + y * 91) % 256);
        }
        writer->ReleaseLine(y);
    }
    // Gray stands first and is therefore the first image FurtherClasses tries.
    std::vector<LObj::CPtr<Image::IImage>> images = { gray };
    for (const wchar_t* conversion :
        { L"Image.ColorityConversionToRGBTransformer", L"Image.ColorityConversionToRLETransformer" }) {
        const LObj::CPtr<Image::IImageTransformer> transformer =
            CreateNamedObject<Image::IImageTransformer>(conversion, "a transformer");
        const CParamsClass* own = FindOwnParamsClass(conversion);
        // A conversion without a parameter class in the table is run with a null parameter object.
        const LObj::CPtr<LObj::IObject> params =
            own != nullptr ? LObj::DoCreateObject(own->Name) : LObj::CPtr<LObj::IObject>();
        LObj::CPtr<Image::IImage> converted;
        transformer->Transform(converted, gray.Ptr(), params.Ptr(), nullptr);
        images.push_back(converted);
    }
    return images;
}

bool Runs(Image::IImageTransformer* transformer, const Image::IImage* image, const LObj::IObject* params)
{
    // Both an exception and an empty result mean that the transformer does not run with these
    // parameters, so one failing pair does not end the help.
    try {
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image, params, nullptr);
        return !result.IsNull();
    } catch (const std::exception&) {
        return false;
    }
}

// Whether an object of the class is of the interface whose fields the table's other class sets.
bool SameInterface(const CParamsClass& paramsClass, LObj::IObject* params)
{
    // Set checks the interface before it parses, so any answer but SR_WrongInterface, SR_BadValue
    // included, shows that the cast succeeded. The empty text could still be taken and change the
    // object, so params should be one made for the trial. A class without fields cannot be tested
    // this way and gives false.
    return !paramsClass.Fields.empty() && paramsClass.Fields[0].Set(params, "") != SR_WrongInterface;
}

// The classes of the table other than its own that the transformer runs with, on an image it takes with its
// own: of its own class's interface where it has one (a transformer may pass over an object of another); with
// allIgnored set where it has none and runs with every class.
std::vector<std::string> FurtherClasses(const LObj::CUnicodeString& name, const CParamsClass* own, bool& allIgnored)
{
    const LObj::CPtr<Image::IImageTransformer> transformer =
        CreateNamedObject<Image::IImageTransformer>(name, "a transformer");
    const LObj::CPtr<LObj::IObject> ownParams =
        own != nullptr ? LObj::DoCreateObject(own->Name) : LObj::CPtr<LObj::IObject>();
    // The first probe image that works with the transformer's own parameters is kept for all the
    // trials, so that a later failure comes from the parameters and not from the image's colority.
    LObj::CPtr<Image::IImage> taken;
    for (const LObj::CPtr<Image::IImage>& image : ProbeImages()) {
        if (!image.IsNull() && Runs(transformer.Ptr(), image.Ptr(), ownParams.Ptr())) {
            taken = image;
            break;
        }
    }
    std::vector<std::string> names;
    allIgnored = false;
    // With no usable image a trial would tell nothing, so the list is empty and allIgnored stays
    // false.
    if (taken.IsNull()) {
        return names;
    }
    size_t tried = 0;
    for (const CParamsClass& paramsClass : ParamsClasses()) {
        const LObj::CPtr<LObj::IObject> params = LObj::DoCreateObject(paramsClass.Name);
        // The own class is named separately by NameHelp, and a class that gives no object cannot
        // be tried; neither counts in tried.
        if (&paramsClass == own || params.IsNull()) {
            continue;
        }
        ++tried;
        // Running is not enough when the own class has fields: the object must also be of that
        // interface, since a transformer may run while ignoring an object it does not know.
        if (Runs(transformer.Ptr(), taken.Ptr(), params.Ptr())
            && (own == nullptr || own->Fields.empty() || SameInterface(*own, params.Ptr()))) {
            names.push_back(paramsClass.Name.ToUtf8());
        }
    }
    // The tried > 0 test keeps an empty trial from counting as a match of 0 with 0. The names are
    // then cleared, as a list of every class would suggest that they have an effect.
    allIgnored = own == nullptr && tried > 0 && names.size() == tried;
    if (allIgnored) {
        names.clear();
    }
    // The table's order depends on which file's registrar ran first, so sorting keeps the help
    // text the same from build to build.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

std::string TransformersOf(const CParamsClass& paramsClass)
{
    std::vector<std::string> names;
    for (const LObj::CUnicodeString& name : paramsClass.Transformers) {
        names.push_back(name.ToUtf8());
    }
    return Joined(names);
}

} // namespace

std::string AcceptedRange(const CParamsClass& paramsClass, const CField& field)
{
    const LObj::CPtr<LObj::IObject> fresh = LObj::DoCreateObject(paramsClass.Name);
    std::string shown;
    // The search needs a default to start from, so a field without a getter, or a class that
    // cannot be created, gets no range.
    if (fresh.IsNull() || !field.Get || !field.Get(fresh.Ptr(), shown)) {
        return "";
    }
    // The search starts from a taken value: the default, or near it, or a small one (a default may lie
    // outside what the setter takes).
    if (field.Syntax == VS_Integer) {
        const int64_t value = std::strtoll(shown.c_str(), nullptr, 10);
        // Tries the default first, then its neighbours, which catches a setter of odd values with
        // an even default. If a default of 0 goes with a setter of odd values from 3 up, the tries
        // from 0 to -1 are refused and 3 becomes the start. If none is taken, no range is shown.
        for (const int64_t start : { value, value + 1, value - 1, value + 2, value - 2, int64_t{ 1 }, int64_t{ 0 },
                 int64_t{ -1 }, int64_t{ 3 }, int64_t{ 100 } }) {
            if (Takes(paramsClass, field, FormatInteger(start))) {
                return IntegerRange(paramsClass, field, start);
            }
        }
    }
    if (field.Syntax == VS_Number) {
        const double value = std::strtod(shown.c_str(), nullptr);
        // Works as for integers, with a few fixed numbers in place of neighbours. The start only
        // has to lie inside the accepted span and does not affect which bounds are found.
        for (const double start : { value, 1.0, 0.5, 0.0, -1.0, 100.0 }) {
            if (Takes(paramsClass, field, FormatDouble(start))) {
                return NumberRange(paramsClass, field, start);
            }
        }
    }
    return "";
}

std::string UsageHelp()
{
    return "tessel runs the module's image transformers on image files.\n"
           "\n"
           "usage: tessel list [--names]   the registered names with what each is (--names: name and kind, for scripts)\n"
           "       tessel info IN          size, colority, resolution and metadata of an image file\n"
           "       tessel run NAME [--params CLASS] [--set FIELD=VALUE]... [--meta KEY=INTEGER]... IN OUT\n"
           "                               runs the transformer NAME on IN and writes its result to OUT\n"
           "       tessel split [--set FIELD=VALUE]... IN\n"
           "                               finds the split line and both pages of a double-page scan IN\n"
           "                               (fields of Image.DoublePageSplitParamsClass) and prints them a field a line\n"
           "       tessel help [NAME]      this text, or what NAME is, takes and makes\n"
           "\n"
           "--params CLASS     a parameter class other than the transformer's own (tessel help NAME names those it takes)\n"
           "--set FIELD=VALUE  a field of the parameters, named as its setter without \"Set\" (tessel help CLASS lists\n"
           "                   them); values: numbers as C literals (12, 0x1F, 1.5), flags true or false, rationals 3/2,\n"
           "                   sizes 640x480, points x,y, colours #RRGGBB, rectangles l,t,r,b, lists and matrices\n"
           "                   comma-separated, enumerations by the names of their values; a held parameter object's\n"
           "                   fields as OBJECT.FIELD (StretchParams.Scale=0.5), the object made on first use\n"
           "--meta KEY=INTEGER an integer metadata entry put on the input image (isPhoto=1, orientation=6)\n"
           "\n"
           "Files are read and written by their extension: .pnm .pbm .pgm .ppm, .png, .tif .tiff (Group 4 for bitonal\n"
           "pages), .jpg .jpeg. Files hold brightness; a file without a resolution is read as 300 dpi. The module\n"
           "(libtessel.so) and the image core (libgesso.so) are loaded from the folder of the tessel program.\n"
           "\n"
           "Exit status: 0 done; 1 refused or failed, told in one line on stderr; 2 wrong usage.\n";
}

std::string OneLineDescription(const LObj::CUnicodeString& name)
{
    const std::string kind = KindOf(name);
    const CRegistryRow* row = FindRegistryRow(name);
    // The registry's sentence has priority; without one, a class in the table is described by its
    // field names, as in ": Operation, Radius, Direction" after the kind. A name with neither gets
    // its kind alone.
    if (row != nullptr && row->Sentence != nullptr) {
        return kind + ": " + row->Sentence;
    }
    const CParamsClass* paramsClass = FindParamsClass(name);
    if (paramsClass != nullptr) {
        std::vector<std::string> fields;
        for (const CField& field : paramsClass->Fields) {
            fields.push_back(field.Name);
        }
        return kind + (fields.empty() ? std::string(", no fields") : ": " + Joined(fields));
    }
    return kind;
}

std::string NameHelp(const std::string& text)
{
    const LObj::CUnicodeString name = LObj::CUnicodeString::FromUtf8(text);
    const CRegistryRow* row = FindRegistryRow(name);
    // Answered before anything is created, because a row that is not built has no class to make an
    // object from.
    if (row != nullptr && !row->Built) {
        return text + ": pending: its row is in the registry, but its class is not built yet\n";
    }
    // The object is dropped at once, so the call matters only for how it deals with a name it
    // cannot create, before any help is put together.
    CreateNamedObject<LObj::IObject>(name, "an object");
    const std::string kind = KindOf(name);
    // A name that has no row in the registry is shown as belonging to the image core.
    std::string help = text + ": " + kind + (row == nullptr ? " of the image core" : "") + "\n";
    if (row != nullptr && row->Sentence != nullptr) {
        help += "  " + std::string(row->Sentence) + "\n";
    }
    if (kind == "transformer") {
        const CParamsClass* own = FindOwnParamsClass(name);
        bool allIgnored = false;
        const std::vector<std::string> further = FurtherClasses(name, own, allIgnored);
        // One of three endings follows the own class: parameters passed over, no other class, or
        // the list of further ones. The first can occur only after "none of its own", since
        // allIgnored requires own to be null.
        help += "Parameters: " + (own != nullptr ? own->Name.ToUtf8() + " (its own)" : std::string("none of its own"))
            + (allIgnored      ? std::string("; any given with --params are passed over")
                  : further.empty() ? std::string("; no other class with --params")
                                    : "; with --params also " + Joined(further))
            + "\n";
        if (own != nullptr) {
            help += "Fields of " + own->Name.ToUtf8() + " (--set FIELD=VALUE):\n" + FieldLines(*own);
        }
    } else if (kind == "parameters") {
        const CParamsClass* paramsClass = FindParamsClass(name);
        if (paramsClass == nullptr) {
            help += "  The host sets none of its fields.\n";
        } else {
            // Some classes, such as Image.SheetCropHypotesesGeneratorParamsNew, are registered
            // with no transformer, and the sentence is left out for them.
            if (!paramsClass->Transformers.empty()) {
                help += "  The own parameters of " + TransformersOf(*paramsClass) + ".\n";
            }
            help += "Fields (--set FIELD=VALUE):\n" + FieldLines(*paramsClass);
        }
    }
    return help;
}

} // namespace Host
