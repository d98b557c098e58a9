// The YCbCr split and merge of the denoise family.
#include "denoisecolortransforms.h"
#include <algorithm>
#include "common/runbyname.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// The integer part toward zero, as the tables are specified.
int IntegerPart(double x)
{
    return static_cast<int>(x);
}

} // namespace

void CYCbCrPlanes::Set(const LObj::CPtr<IImage>& newY, const LObj::CPtr<IImage>& newCb, const LObj::CPtr<IImage>& newCr)
{
    cr = newCr;
    cb = newCb;
    y = newY;
}

void SplitRGBRowToYCbCr(const CRGBColor* source, int width, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    for (int x = 0; x < width; ++x) {
        const int b = source[x].Blue;
        const int g = source[x].Green;
        const int r = source[x].Red;
        y[x] = static_cast<uint8_t>((1224 * r + 2403 * g + 469 * b + 2048) >> 12);
        cb[x] = static_cast<uint8_t>((2048 * (b + 255) - 1357 * g - 691 * r) >> 12);
        cr[x] = static_cast<uint8_t>((2048 * (r + 255) - 1713 * g - 335 * b) >> 12);
    }
}

void SplitRGBToYCbCrPlanes(CYCbCrPlanes& planes, const IImage* image)
{
    if (CheckedPointer(image)->GetColority() != C_RGB) {
        LObj::GenerateInternalError("denoisecolortransforms", 22);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const int resolution = GetResolution(info.Ptr());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> made[3];
    for (LObj::CPtr<IImage>& plane : made) {
        plane = services->CreateWritableGrayImage(width, height, resolution, 4);
        if (plane == nullptr) {
            LObj::GenerateInternalError("denoisecolortransforms", 33);
        }
    }
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(image);
    LObj::CPtr<IGrayImageWriter> writers[3];
    for (int c = 0; c < 3; ++c) {
        writers[c] = GetGrayWriter(made[c].Ptr());
    }
    for (int row = 0; row < height; ++row) {
        const CRGBColor* source = reader->GetLine(row);
        uint8_t* y = &writers[0]->GetLineBuffer(row)->Value;
        uint8_t* cb = &writers[1]->GetLineBuffer(row)->Value;
        uint8_t* cr = &writers[2]->GetLineBuffer(row)->Value;
        SplitRGBRowToYCbCr(source, width, y, cb, cr);
        reader->ReleaseLine(row);
        for (const LObj::CPtr<IGrayImageWriter>& writer : writers) {
            writer->ReleaseLine(row);
        }
    }
    planes.Set(made[0], made[1], made[2]);
}

void CYCbCrToRGBConverter::BuildTables()
{
    red.resize(65536);
    blue.resize(65536);
    greenShift.resize(65536);
    greenClamp.resize(768);
    for (int y = 0; y < 256; ++y) {
        for (int c = 0; c < 256; ++c) {
            red[y * 256 + c] = static_cast<uint8_t>(std::min(std::max(y + IntegerPart(1.4022 * (c - 127) + 0.5), 0), 255));
            blue[y * 256 + c] = static_cast<uint8_t>(std::min(std::max(y + IntegerPart(1.7708 * (c - 127) + 0.5), 0), 255));
        }
    }
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const int shift = IntegerPart(0.7145 * (cr - 127) + 0.3456 * (cb - 127) + 0.5);
            greenShift[cb * 256 + cr] = static_cast<int16_t>(std::min(std::max(shift, -256), 256));
        }
    }
    for (int i = 0; i < 768; ++i) {
        greenClamp[i] = static_cast<uint8_t>(std::min(std::max(i - 256, 0), 255));
    }
}

void CYCbCrToRGBConverter::MergeRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width,
    CRGBColor* target) const
{
    for (int x = 0; x < width; ++x) {
        const int luma = y[x] * 256;
        target[x].Red = red[luma + cr[x]];
        target[x].Green = greenClamp[y[x] - greenShift[cb[x] * 256 + cr[x]] + 256];
        target[x].Blue = blue[luma + cb[x]];
    }
}

void CYCbCrToRGBConverter::MergePlanes(const IImage* y, const IImage* cb, const IImage* cr)
{
    if (y == nullptr || cb == nullptr || cr == nullptr) {
        LObj::GenerateInternalError("denoisecolortransforms", 115);
    }
    const LObj::CPtr<IImageInfo> info = y->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    result = sourceInfo != nullptr ? services->CreateWritableRGBImage(sourceInfo.Ptr(), 4)
                                   : services->CreateWritableRGBImage(width, height, GetResolution(info.Ptr()), 4);
    if (result == nullptr) {
        LObj::GenerateInternalError("denoisecolortransforms", 132);
    }
    const LObj::CPtr<IGrayImageReader> readers[3] = { GetGrayReader(y), GetGrayReader(cb), GetGrayReader(cr) };
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    for (int row = 0; row < height; ++row) {
        const uint8_t* planeY = &readers[0]->GetLine(row)->Value;
        const uint8_t* planeCb = &readers[1]->GetLine(row)->Value;
        const uint8_t* planeCr = &readers[2]->GetLine(row)->Value;
        MergeRow(planeY, planeCb, planeCr, width, writer->GetLineBuffer(row));
        for (const LObj::CPtr<IGrayImageReader>& reader : readers) {
            reader->ReleaseLine(row);
        }
        writer->ReleaseLine(row);
    }
}

} // namespace Image
