// The host's commands.
#include "commands.h"
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <gesso/gesso.h>
#include "fieldtable.h"
#include "help.h"
#include "idoublepagesplit.h"
#include "names.h"

namespace Host {

namespace {

// Reads one sequence per round: the lead byte gives the length, the following bytes are folded
// into code, and the finished code is checked against its range. Empty text passes.
bool IsValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte select the length: 0xE2 >> 4 is 0xE, so three bytes. A
        // stray continuation byte such as 0x80 matches no pattern and gives 0.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The length test also keeps the loop below inside the text when the last sequence is cut
        // short.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        // The mask drops the length bits of the lead byte: 0x7F >> 2 leaves 0x1F, >> 3 leaves
        // 0x0F, >> 4 leaves 0x07.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0 with length 2, below the least value 0x80, and are refused.
        // ED A0 80 decodes to 0xD800, a surrogate.
        if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// The text with every byte outside printable ASCII written \xNN.
std::string EscapedBytes(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // A plain char may be signed; without the cast, bytes from 0x80 up could compare as
        // negative and print with more than two hex digits.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            escaped += c;
        } else {
            // Holds the backslash, the x, two hex digits and the terminating zero.
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
            escaped += hex;
        }
    }
    return escaped;
}

// Names are handed on as UTF-8: a name that is not would reach the file system as another name.
void CheckFileName(const std::string& path)
{
    if (!IsValidUtf8(path)) {
        throw CHostError("the file name \"" + EscapedBytes(path) + "\" is not valid UTF-8");
    }
}

// Turns a path that cannot be opened as a regular file into the host's own error before the image
// core sees it; a directory is refused too.
void CheckReadable(const std::string& path)
{
    CheckFileName(path);
    struct stat status;
    // The order matters: status is filled only when stat succeeds, so its mode may be read only
    // after that test.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0) {
        throw CHostError("cannot read \"" + path + "\"");
    }
}

LObj::CPtr<Image::IImageFileServices> FileServices()
{
    return CreateNamedObject<Image::IImageFileServices>(L"Image.Private.ImageFileServices", "the image file services");
}

} // namespace

// The way in for input files of the commands here and for the ProfileFrom field of the denoise
// parameters, so they report an unreadable path alike.
LObj::CPtr<Image::IImage> LoadImageFile(const std::string& path)
{
    CheckReadable(path);
    return FileServices()->LoadImage(LObj::CUnicodeString::FromUtf8(path));
}

namespace {

const char* ColorityName(int colority)
{
    switch (colority) {
    case Image::C_BW:
        return "bitonal";
    case Image::C_Gray:
        return "gray";
    case Image::C_RGB:
        return "RGB";
    default:
        return "unknown";
    }
}

// Tries the integer form first, then the string. Strings are printed in quotes, so the number 5
// and the text "5" can be told apart in the listing.
std::string EntryText(const Image::IMetadataEntry* entry)
{
    int64_t number = 0;
    LObj::CUnicodeString text;
    if (entry == nullptr || entry->IsEmpty()) {
        return "(empty)";
    }
    if (entry->GetInt64(number)) {
        return std::to_string(number);
    }
    if (entry->GetString(text)) {
        return "\"" + text.ToUtf8() + "\"";
    }
    return "(unknown kind)";
}

// Joins the names in table order for the message that SetField gives on an unknown field.
std::string FieldNames(const CParamsClass& paramsClass)
{
    std::string names;
    for (const CField& field : paramsClass.Fields) {
        names += (names.empty() ? "" : ", ") + field.Name;
    }
    return names;
}

// Sets one field of params; NAME.FIELD reaches the field of a held object through that object's own table.
void SetField(const CParamsClass* paramsClass, const LObj::CUnicodeString& className, LObj::IObject* params,
    const std::string& name, const std::string& fullName, const std::string& value)
{
    // Only the first dot splits the name: A.B.C gives own = A here, and B.C goes to the next call.
    // fullName stays whole through the recursion, so messages about values quote what the user
    // typed.
    const size_t dot = name.find('.');
    const std::string own = dot == std::string::npos ? name : name.substr(0, dot);
    const CField* field = paramsClass != nullptr ? paramsClass->FindField(own) : nullptr;
    // Refuses three cases alike: a class without a field table, a name not in the table, and a
    // dotted name whose first part holds no object.
    if (field == nullptr || (dot != std::string::npos && !field->HeldObject)) {
        throw CHostError("\"" + className.ToUtf8() + "\" has no field \"" + name + "\""
            + (paramsClass != nullptr ? " (fields: " + FieldNames(*paramsClass) + ")" : ""));
    }
    if (dot != std::string::npos) {
        // The pointer keeps the held object referenced while the nested call sets its field.
        LObj::CPtr<LObj::IObject> held;
        try {
            held = field->HeldObject(params);
        } catch (const LObj::CInternalError& error) {
            throw CHostError(fullName + "=" + value + " refused: " + error.what());
        }
        if (held.IsNull()) {
            throw CHostError("\"" + field->ObjectClass.ToUtf8() + "\" cannot be made for " + own);
        }
        // The held class may have no table of its own; the nested call then gets null and ends in
        // its "has no field" error.
        SetField(FindParamsClass(field->ObjectClass), field->ObjectClass, held.Ptr(), name.substr(dot + 1), fullName,
            value);
        return;
    }
    // The setter reports a bad value by its result, but the object behind it may also throw. The
    // exception is reworded so that the user sees which assignment was refused.
    TSetResult set = SR_Done;
    try {
        set = field->Set(params, value);
    } catch (const LObj::CInternalError& error) {
        throw CHostError(fullName + "=" + value + " refused: " + error.what());
    }
    switch (set) {
    case SR_Done:
        break;
    case SR_BadValue:
        throw CHostError("bad value \"" + value + "\" for " + fullName + ": expected " + field->Form);
    case SR_WrongInterface:
        throw CHostError("\"" + className.ToUtf8() + "\" does not take the field \"" + name + "\"");
    }
}

// The parameter object of a run, its fields set; null when the transformer runs without one.
LObj::CPtr<LObj::IObject> MakeParams(const CRunRequest& request)
{
    // A class named in the request takes precedence over the transformer's own. The object is made
    // even when no fields are given, so the transformer then gets the class's defaults rather than
    // null.
    const LObj::CUnicodeString transformer = LObj::CUnicodeString::FromUtf8(request.Transformer);
    const CParamsClass* paramsClass = request.ParamsClass.empty()
        ? FindOwnParamsClass(transformer)
        : FindParamsClass(LObj::CUnicodeString::FromUtf8(request.ParamsClass));
    // Null is returned only when no class was named and none is registered for the transformer.
    // Fields given in that case are an error, since there is no object to set them on.
    if (paramsClass == nullptr && request.ParamsClass.empty()) {
        if (!request.Fields.empty()) {
            throw CHostError("\"" + request.Transformer + "\" has no parameter class of its own; name one with --params");
        }
        return LObj::CPtr<LObj::IObject>();
    }
    // A named class without a field table can still be created by its name, but any assignment to
    // it then fails in SetField.
    const LObj::CUnicodeString className =
        paramsClass != nullptr ? paramsClass->Name : LObj::CUnicodeString::FromUtf8(request.ParamsClass);
    LObj::CPtr<LObj::IObject> params = CreateNamedObject<LObj::IObject>(className, "an object");
    // Assignments run in command-line order, so a field given twice is set twice, the later value
    // last.
    for (const auto& assignment : request.Fields) {
        SetField(paramsClass, className, params.Ptr(), assignment.first, assignment.first, assignment.second);
    }
    return params;
}

} // namespace

void ListNames(const CModuleHost& host, bool namesOnly)
{
    // Widths are counted in UTF-8 bytes because the padding of printf's %-*s counts bytes too.
    size_t width = 0;
    for (const LObj::CUnicodeString& name : host.ModuleNames()) {
        width = std::max(width, name.ToUtf8().size());
    }
    for (const LObj::CUnicodeString& name : host.ModuleNames()) {
        if (namesOnly) {
            std::printf("%s\t%s\n", name.ToUtf8().c_str(), KindOf(name));
        } else {
            std::printf("%-*s  %s\n", static_cast<int>(width), name.ToUtf8().c_str(), OneLineDescription(name).c_str());
        }
    }
}

void DescribeImage(const std::string& path)
{
    const LObj::CPtr<Image::IImage> image = LoadImageFile(path);
    const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    std::printf("size: %d x %d\n", info->GetWidth(), info->GetHeight());
    std::printf("colority: %d (%s)\n", image->GetColority(), ColorityName(image->GetColority()));
    std::printf("resolution: %d x %d\n", info->GetHorizontalResolution(), info->GetVerticalResolution());
    // An image may come without a metadata object; it is then listed as having 0 entries, and the
    // loop does not run.
    const Image::IImageMetadata* metadata = info->GetMetadata();
    const int count = metadata != nullptr ? metadata->GetCount() : 0;
    std::printf("metadata: %d %s\n", count, count == 1 ? "entry" : "entries");
    for (int i = 0; i < count; ++i) {
        std::printf("  %s = %s\n", metadata->GetKey(i).ToUtf8().c_str(), EntryText(metadata->GetEntry(i)).c_str());
    }
}

// Makes the transformer and its parameters before loading the input, so a wrong name or a refused
// field is reported without reading that image. Progress then runs from input through metadata
// edits to transform and save.
void RunTransformer(const CRunRequest& request)
{
    const LObj::CPtr<Image::IImageTransformer> transformer = CreateNamedObject<Image::IImageTransformer>(
        LObj::CUnicodeString::FromUtf8(request.Transformer), "a transformer");
    const LObj::CPtr<LObj::IObject> params = MakeParams(request);
    LObj::CPtr<Image::IImage> image = LoadImageFile(request.Input);
    // Each round passes on the image that the editor returned in the round before, so the entries
    // add up in command-line order.
    for (const auto& entry : request.Metadata) {
        const LObj::CPtr<Image::IMetadataEntry> value = CreateNamedObject<Image::IMetadataEntry>(L"Image.MetadataEntry",
            "a metadata entry");
        value->SetInt64(entry.second);
        image = CreateNamedObject<Image::IImageInfoEditor>(L"Image.ImageInfoEditor", "an image-info editor")
                    ->SetMetadataEntry(image.Ptr(), LObj::CUnicodeString::FromUtf8(entry.first), value.Ptr());
    }
    // Only the encoding is checked, since the output file need not exist yet. Doing it here
    // reports a bad name before any transform work.
    CheckFileName(request.Output);
    // The result is made while it is saved, so a refused value may show only then.
    try {
        // Both the transform and the save stay inside the try block, because a lazily made result
        // can raise its error from SaveImage.
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr);
        if (result.IsNull()) {
            throw CHostError("\"" + request.Transformer + "\" gave no image");
        }
        FileServices()->SaveImage(result.Ptr(), LObj::CUnicodeString::FromUtf8(request.Output));
    } catch (const LObj::CInternalError& error) {
        // With no fields set there is no assignment to blame, so the original exception goes on
        // unchanged.
        if (request.Fields.empty()) {
            throw;
        }
        // Which field caused the error is not known at this point, so all assignments are listed,
        // as in "Radius=3, Mode=1 refused: ...".
        std::string fields;
        for (const auto& assignment : request.Fields) {
            fields += (fields.empty() ? "" : ", ") + assignment.first + "=" + assignment.second;
        }
        throw CHostError(fields + " refused: " + error.what());
    }
}

// Runs detection only and prints what it found; no image is saved and the request's Output,
// Transformer and ParamsClass are not read. The parameter object is made even when no fields are
// given.
void SplitPages(const CRunRequest& request)
{
    const LObj::CUnicodeString className(L"Image.DoublePageSplitParamsClass");
    const LObj::CPtr<LObj::IObject> params = CreateNamedObject<LObj::IObject>(className, "an object");
    for (const auto& assignment : request.Fields) {
        // Uses the same setter as RunTransformer, so field names, value forms and error messages
        // match between the two commands.
        SetField(FindParamsClass(className), className, params.Ptr(), assignment.first, assignment.first,
            assignment.second);
    }
    const LObj::CPtr<Image::IImage> image = LoadImageFile(request.Input);
    LObj::CPtr<Image::IDoublePageSplitResult> result;
    CreateNamedObject<Image::IDoublePageSplit>(L"Image.DoublePageSplit", "the double-page split")
        ->Detect(result, image.Ptr(), params.Ptr());
    // The loops below read entries 0 and 1 of both arrays under fixed left and right labels, so
    // the result must hold two of each in that order.
    LObj::CArray<Trellis::Geometry::CFQuadrangle> pages;
    result->GetPages(pages);
    LObj::CArray<LObj::CRect> rects;
    result->GetPageRects(rects);
    std::printf("Angle: %.6f\n", result->GetAngle());
    std::printf("LeftPageWidth: %d\n", result->GetLeftPageWidth());
    const char* pageNames[] = { "LeftPage", "RightPage" };
    for (int p = 0; p < 2; ++p) {
        std::printf("%s:", pageNames[p]);
        // Corners are printed in the order stored, as x,y pairs with two decimals on one line per
        // page.
        for (int i = 0; i < pages[p].Size(); ++i) {
            std::printf(" %.2f,%.2f", pages[p][i].x, pages[p][i].y);
        }
        std::printf("\n");
    }
    const char* rectNames[] = { "LeftPageRect", "RightPageRect" };
    for (int r = 0; r < 2; ++r) {
        std::printf("%s: %d,%d,%d,%d\n", rectNames[r], rects[r].left, rects[r].top, rects[r].right, rects[r].bottom);
    }
    std::printf("SplitTopX: %d\n", result->GetSplitTopX());
    std::printf("SplitBottomX: %d\n", result->GetSplitBottomX());
    std::printf("Score: %d\n", result->GetScore());
    std::printf("Orientation: %d\n", result->GetOrientation());
}

} // namespace Host
