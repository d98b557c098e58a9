// Error diffusion: the row scan and the image it fills.
#include "errordiffusiondithering.h"
#include <vector>
#include "ditheringimage.h"

namespace Image {

namespace {

// v = (above + 2 left) / 4 + p, the division truncating toward zero; the pixel's error is returned and its
// mask byte set.
inline int32_t DiffusePixel(int32_t above, int32_t left, uint8_t p, uint8_t& mask)
{
    const int32_t v = (above + 2 * left) / 4 + p;
    const bool black = v < 128;
    mask = black ? 255 : 0;
    return black ? v : v - 255;
}

} // namespace

void DiffuseRow(const uint8_t* brightness, int32_t* errors, uint8_t* mask, int width)
{
    if (width <= 0) {
        return;
    }
    // errors[x] is read for pixel x before pixel x + 1 leaves e(x) + e(x + 1) in it.
    int32_t left = DiffusePixel(errors[0], 0, brightness[0], mask[0]);
    for (int x = 1; x < width; ++x) {
        const int32_t e = DiffusePixel(errors[x], left, brightness[x], mask[x]);
        errors[x - 1] = left + e;
        left = e;
    }
    errors[width - 1] = left;
}

void ApplyErrorDiffusionDithering(LObj::CPtr<IImage>& result, const IImage* image, int targetResolution)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("errordiffusiondithering", 20);
        return;
    }
    const LObj::CPtr<IImage> brightness = CreateBrightnessImage(image, targetResolution, "errordiffusiondithering", 24);
    if (brightness != nullptr) {
        result = CreateErrorDiffusedImage(brightness.Ptr());
    }
}

LObj::CPtr<IImage> CreateErrorDiffusedImage(const IImage* brightness)
{
    const int width = CheckedPointer(brightness)->GetImageInfo()->GetWidth();
    std::vector<int32_t> errors(static_cast<size_t>(width), 0);
    std::vector<uint8_t> mask(static_cast<size_t>(width));
    return CreateDitheredImage(brightness, [&](int, const uint8_t* row, int16_t* out) {
        DiffuseRow(row, errors.data(), mask.data(), width);
        return EncodeBlackMask(mask.data(), out, width);
    });
}

} // namespace Image
