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

// The walk itself, a chunk of a row at a time: where each result pixel samples, the cell (Ix, Iy) and the four
// Q15 weights of the cell's pixels, from the fractions fx and fy: W00 = ((32768 - fx)·(32768 - fy)) >> 15,
// W01 = (fx·(32768 - fy)) >> 15, W10 = ((32768 - fx)·fy) >> 15, W11 = (fx·fy) >> 15; Iy = -1 for the background. WalkWarpSamples is the vector road of WalkWarpSamplesScalar, with the
// same results.
const int WarpChunkPixels = 128;
struct CWarpSamples {
    int32_t Ix[WarpChunkPixels];
    int32_t Iy[WarpChunkPixels];
    int32_t W00[WarpChunkPixels];
    int32_t W01[WarpChunkPixels];
    int32_t W10[WarpChunkPixels];
    int32_t W11[WarpChunkPixels];
};
// The position sums at the chunk's first pixel, carried on; their steps; the last cell's column and row.
struct CWarpWalk {
    double X, Y, D;
    double A0, A3, A6;
    int LastX, LastY;
};
void WalkWarpSamplesScalar(CWarpSamples& samples, int count, CWarpWalk& walk);
void WalkWarpSamples(CWarpSamples& samples, int count, CWarpWalk& walk);

} // namespace Image
