// The host's commands.
#include "commands.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <gesso/gesso.h>
#include "fieldtable.h"

namespace Host {

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kinds of the registry: parameter classes and creators by their names, transformers by their interface.
const char* KindOf(const LObj::CUnicodeString& name)
{
    if (EndsWith(name.Str(), L"ParamsCreator")) {
        return "parameter creator";
    }
    if (EndsWith(name.Str(), L"Params") || EndsWith(name.Str(), L"ParamsClass")) {
        return "parameters";
    }
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    return dynamic_cast<const Image::IImageTransformer*>(object.Ptr()) != nullptr ? "transformer" : "object";
}

void CheckReadable(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0) {
        throw CHostError("cannot read \"" + path + "\"");
    }
}

LObj::CPtr<Image::IImageFileServices> FileServices()
{
    return CreateNamedObject<Image::IImageFileServices>(L"Image.Private.ImageFileServices", "the image file services");
}

} // namespace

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

std::string FieldNames(const CParamsClass& paramsClass)
{
    std::string names;
    for (const CField& field : paramsClass.Fields) {
        names += (names.empty() ? "" : ", ") + field.Name;
    }
    return names;
}

// The parameter object of a run, its fields set; null when the transformer runs without one.
LObj::CPtr<LObj::IObject> MakeParams(const CRunRequest& request)
{
    const LObj::CUnicodeString transformer = LObj::CUnicodeString::FromUtf8(request.Transformer);
    const CParamsClass* paramsClass = request.ParamsClass.empty()
        ? FindOwnParamsClass(transformer)
        : FindParamsClass(LObj::CUnicodeString::FromUtf8(request.ParamsClass));
    if (paramsClass == nullptr && request.ParamsClass.empty()) {
        if (!request.Fields.empty()) {
            throw CHostError("\"" + request.Transformer + "\" has no parameter class of its own; name one with --params");
        }
        return LObj::CPtr<LObj::IObject>();
    }
    const LObj::CUnicodeString className =
        paramsClass != nullptr ? paramsClass->Name : LObj::CUnicodeString::FromUtf8(request.ParamsClass);
    LObj::CPtr<LObj::IObject> params = CreateNamedObject<LObj::IObject>(className, "an object");
    for (const auto& assignment : request.Fields) {
        const CField* field = paramsClass != nullptr ? paramsClass->FindField(assignment.first) : nullptr;
        if (field == nullptr) {
            throw CHostError("\"" + className.ToUtf8() + "\" has no field \"" + assignment.first + "\""
                + (paramsClass != nullptr ? " (fields: " + FieldNames(*paramsClass) + ")" : ""));
        }
        switch (field->Set(params.Ptr(), assignment.second)) {
        case SR_Done:
            break;
        case SR_BadValue:
            throw CHostError("bad value \"" + assignment.second + "\" for " + assignment.first + ": expected "
                + field->Form);
        case SR_WrongInterface:
            throw CHostError("\"" + className.ToUtf8() + "\" does not take the field \"" + assignment.first + "\"");
        }
    }
    return params;
}

} // namespace

void ListNames(const CModuleHost& host)
{
    for (const LObj::CUnicodeString& name : host.ModuleNames()) {
        std::printf("%s\t%s\n", name.ToUtf8().c_str(), KindOf(name));
    }
}

void DescribeImage(const std::string& path)
{
    const LObj::CPtr<Image::IImage> image = LoadImageFile(path);
    const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    std::printf("size: %d x %d\n", info->GetWidth(), info->GetHeight());
    std::printf("colority: %d (%s)\n", image->GetColority(), ColorityName(image->GetColority()));
    std::printf("resolution: %d x %d\n", info->GetHorizontalResolution(), info->GetVerticalResolution());
    const Image::IImageMetadata* metadata = info->GetMetadata();
    const int count = metadata != nullptr ? metadata->GetCount() : 0;
    std::printf("metadata: %d %s\n", count, count == 1 ? "entry" : "entries");
    for (int i = 0; i < count; ++i) {
        std::printf("  %s = %s\n", metadata->GetKey(i).ToUtf8().c_str(), EntryText(metadata->GetEntry(i)).c_str());
    }
}

void RunTransformer(const CRunRequest& request)
{
    const LObj::CPtr<Image::IImageTransformer> transformer = CreateNamedObject<Image::IImageTransformer>(
        LObj::CUnicodeString::FromUtf8(request.Transformer), "a transformer");
    const LObj::CPtr<LObj::IObject> params = MakeParams(request);
    const LObj::CPtr<Image::IImage> image = LoadImageFile(request.Input);
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr);
    if (result.IsNull()) {
        throw CHostError("\"" + request.Transformer + "\" gave no image");
    }
    FileServices()->SaveImage(result.Ptr(), LObj::CUnicodeString::FromUtf8(request.Output));
}

} // namespace Host
