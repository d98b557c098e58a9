// The vector road of the fast median (radius 1 and 2), the same bytes as the histogram road.
#pragma once
#include <cstdint>

namespace Image {

// Radii the vector road serves.
inline bool MedianVectorServes(int radius) { return radius == 1 || radius == 2; }
// out[x] = the median of rows[k][x + d] for k, d in 0 ... 2·radius: each row padded, radius copies of its
// first pixel before x = 0 and at least radius + 15 copies of its last one after the width.
void MedianRowVector(const uint8_t* const* rows, int radius, int width, uint8_t* out);

} // namespace Image
