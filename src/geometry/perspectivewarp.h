// The perspective fixer's warp: a new image of the result size whose pixel (x, y) samples the source
// bilinearly (Q15 weights) at the back-mapped position, walked incrementally along each row: three additions
// and one reciprocal a pixel. Positions whose cell is not inside the source (the last column and row
// included) take the background. One pair of source rows is open at a time.
#pragma once
#include "tesselapi.h"

namespace Image {

// a: the result-to-source coefficients a0 … a7. A source of fewer than 2 rows or columns gives the
// background everywhere and takes no row. Unequal resolutions are an internal error ("image.imageinfo", 33).
void WarpGray(LObj::CPtr<IImage>& result, const IImage* image, const double a[8], const CSize& size, uint8_t background);
void WarpRGB(LObj::CPtr<IImage>& result, const IImage* image, const double a[8], const CSize& size,
    const CRGBColor& background);

} // namespace Image
