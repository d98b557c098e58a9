// "Image.Private.ImageFileServices": loads and saves images as PNM, PNG, TIFF or JPEG files, the
// format chosen by the file's extension, case-insensitive: .pnm .pbm .pgm .ppm, .png, .tif .tiff,
// .jpg .jpeg. Files hold brightness and R, G, B; memory holds ink density and B, G, R. A file
// without a resolution (every PNM) gets 300 dpi. Bad files raise "ERR_IMAGE_INVALID_IMAGE_FILE" or
// "ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT" with the path and a short reason.
#include <cwctype>
#include <gesso/services.h>
#include "gessoerror.h"
#include "imagefilecommon.h"
#include "registry.h"

namespace Image {

class CImageFileServices : public IImageFileServices {
public:
    LObj::CPtr<IImage> LoadImage(const LObj::CUnicodeString& path) override;
    void SaveImage(const IImage* image, const LObj::CUnicodeString& path) override;
};

namespace {

enum TFileFormat { FF_Unknown, FF_Pnm, FF_Pbm, FF_Pgm, FF_Ppm, FF_Png, FF_Tiff, FF_Jpeg };

TFileFormat FormatOf(const LObj::CUnicodeString& path)
{
    const std::wstring& text = path.Str();
    const size_t dot = text.find_last_of(L"./");
    if (dot == std::wstring::npos || text[dot] != L'.') {
        return FF_Unknown;
    }
    std::wstring extension = text.substr(dot + 1);
    for (wchar_t& c : extension) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    const struct {
        const wchar_t* extension;
        TFileFormat format;
    } table[] = {
        {L"pnm", FF_Pnm}, {L"pbm", FF_Pbm}, {L"pgm", FF_Pgm}, {L"ppm", FF_Ppm}, {L"png", FF_Png},
        {L"tif", FF_Tiff}, {L"tiff", FF_Tiff}, {L"jpg", FF_Jpeg}, {L"jpeg", FF_Jpeg},
    };
    for (const auto& row : table) {
        if (extension == row.extension) {
            return row.format;
        }
    }
    return FF_Unknown;
}

} // namespace

LObj::CPtr<IImage> CImageFileServices::LoadImage(const LObj::CUnicodeString& path)
{
    const TFileFormat format = FormatOf(path);
    if (format == FF_Unknown) {
        ImageFile::FailUnsupported(path, "unknown file extension");
    }
    const std::vector<uint8_t> file = ImageFile::ReadWholeFile(path);
    switch (format) {
    case FF_Png:
        return ImageFile::ReadPng(path, file);
    case FF_Tiff:
        return ImageFile::ReadTiff(path, file);
    case FF_Jpeg:
        return ImageFile::ReadJpeg(path, file);
    default:
        return ImageFile::ReadPnm(path, file);
    }
}

void CImageFileServices::SaveImage(const IImage* image, const LObj::CUnicodeString& path)
{
    Gesso::Require(image != nullptr, 1001);
    const TFileFormat format = FormatOf(path);
    if (format == FF_Unknown) {
        ImageFile::FailUnsupported(path, "unknown file extension");
    }
    LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info->GetWidth() <= 0 || info->GetHeight() <= 0) {
        ImageFile::FailUnsupported(path, "empty image");
    }
    switch (format) {
    case FF_Png:
        ImageFile::WritePng(image, path);
        break;
    case FF_Tiff:
        ImageFile::WriteTiff(image, path);
        break;
    case FF_Jpeg:
        ImageFile::WriteJpeg(image, path);
        break;
    case FF_Pbm:
        ImageFile::WritePnm(image, path, C_BW);
        break;
    case FF_Pgm:
        ImageFile::WritePnm(image, path, C_Gray);
        break;
    case FF_Ppm:
        ImageFile::WritePnm(image, path, C_RGB);
        break;
    default:
        ImageFile::WritePnm(image, path, -1);
        break;
    }
}

} // namespace Image

GESSO_CREATE_FUNCTION(ImageFileServices, Image::CImageFileServices)
