// The vector road of the fast median (radius 1 and 2), the same bytes as the histogram road on the SSE2 and
// the AVX2 road alike.
#pragma once
#include <cstdint>

namespace Image {

// Radii the vector road serves.
inline bool MedianVectorServes(int radius) { return radius == 1 || radius == 2; }
// Bytes of a padded row: radius copies of the first pixel, the row, and copies of the last pixel up to a
// multiple of 32 that leaves at least radius + 31 of them (the widest road's last step reads that far).
inline int MedianVectorPaddedWidth(int width, int radius) { return (width + 2 * radius + 63) / 32 * 32; }
// out[x] = the median of rows[k][x + d] for k, d in 0 ... 2·radius, over rows of paddedWidth bytes
// (MedianVectorPaddedWidth); scratch holds 2·radius + 1 of them. On the road the process takes
// (toolset/simdroad.h).
void MedianRowVector(const uint8_t* const* rows, int radius, int width, int paddedWidth, uint8_t* out,
    uint8_t* scratch);

} // namespace Image
