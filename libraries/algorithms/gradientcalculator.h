// Sobel gradient magnitudes of a gray image, (|Gx| + |Gy|) / 8 with the nearest row or column repeated
// at the borders, and the counts of the result values inside and outside a central rectangle.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// Built for one call. Images at least 32 wide take the 16-lane row kernel; both kernels give the same bytes.
class CGradientCalculator {
public:
    // An all-zero rectangle stands for the central one: a tenth of each side (at least 1) off every border.
    CGradientCalculator(const IImage* image, const LObj::CRect* rectangle);

    // A new writable gray image (rows aligned to 16); both histograms are cleared first.
    void Calculate(LObj::CPtr<IImage>& result, unsigned int inside[256], unsigned int outside[256]);

    // One result row from the rows above (a), at (b) and below (c), each width bytes.
    static void CalculateRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int width);
    // The same, 16 pixels a step in 16-bit lanes; width at least 18.
    static void CalculateRowWide(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int width);

    const LObj::CRect& Rectangle() const { return rectangle; }

private:
    LObj::CPtr<const IImage> source;
    int width = 0;
    int height = 0;
    LObj::CRect rectangle;
    bool wide = false;
};

// Internal error ("gradienthelper", 23) unless the image is gray, (27) if a side is below 3.
void CalculateGradientImage(LObj::CPtr<IImage>& result, const IImage* image, const LObj::CRect* rectangle,
    unsigned int insideHistogram[256], unsigned int outsideHistogram[256]);

// The name the edge transformers use for the same routine.
inline LObj::CPtr<IImage>& CalculateGradientMagnitudeImage(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::CRect& rectangle, unsigned int countsA[256], unsigned int countsB[256])
{
    CalculateGradientImage(result, image, &rectangle, countsA, countsB);
    return result;
}

} // namespace Image
