// Error diffusion: the row scan and the image it fills.
#include "errordiffusiondithering.h"
#include <vector>
#include "ditheringimage.h"

namespace Image {

// Turns a brightness image into a black mask row by row, pushing each pixel's rounding error onto
// later pixels. The caller's error row carries over from one call to the next, so it must start at
// zero and rows must come from top to bottom. Both public functions end in this scan.
void DiffuseRow(const uint8_t* brightness, int32_t* errors, uint8_t* mask, int width)
{
    int32_t left = 0;
    for (int x = 0; x < width; ++x) {
        // err[x] holds e(x) + e(x + 1) of the row above; the division truncates toward zero.
        const int32_t v = (errors[x] + 2 * left) / 4 + brightness[x];
        const bool black = v < 128;
        // Brightness 100 without errors is black and leaves 100; a second 100 gets 200 / 4 = 50,
        // so 150 is white and leaves -105.
        const int32_t e = black ? v : v - 255;
        mask[x] = black ? 255 : 0;
        errors[x] = e;
        if (x > 0) {
            // The entry to the left was already read for this row, so it can now be completed for
            // the next one.
            errors[x - 1] += e;
        }
        left = e;
    }
}

void ApplyErrorDiffusionDithering(LObj::CPtr<IImage>& result, const IImage* image, int targetResolution)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("errordiffusiondithering", 20);
        return;
    }
    const LObj::CPtr<IImage> brightness = CreateBrightnessImage(image, targetResolution, "errordiffusiondithering", 24);
    // Without a brightness image, result keeps what it held.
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
        return EncodeBlackMask(mask.data(), width, out);
    });
}

} // namespace Image
