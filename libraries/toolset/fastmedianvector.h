// The vector road of the fast median (radius 1 and 2), the same bytes as the histogram road.
#pragma once
#include <cstdint>

namespace Image {

// Radii the vector road serves.
inline bool MedianVectorServes(int radius) { return radius == 1 || radius == 2; }
// Bytes of a padded row: radius copies of the first pixel, the row, and copies of the last pixel up to a
// multiple of 16 that leaves at least radius + 15 of them.
inline int MedianVectorPaddedWidth(int width, int radius) { return (width + 2 * radius + 31) / 16 * 16; }
// out[x] = the median of rows[k][x + d] for k, d in 0 ... 2·radius, over padded rows; scratch holds
// 2·radius + 1 padded rows.
void MedianRowVector(const uint8_t* const* rows, int radius, int width, uint8_t* out, uint8_t* scratch);

} // namespace Image
