// The 2x enlargement's inner pixels sixteen at a time (SSE2): the kernels' sums taken as pairs of 16-bit
// products (pmaddwd), exact in 32 bits, so the bytes are those of the per-pixel loops.
#pragma once
#include <cstdint>

namespace Image {

// Pixels x .. of an even (r: the source row) or odd (rows: source rows y - 1 .. y + 2) result row, from x = 1
// while all four columns of sixteen pixels lie inside the row; returns the pixel where the caller goes on.
int StretchTwiceEvenLanes(const uint8_t* r, int inner, uint8_t* out, int channels);
int StretchTwiceOddLanes(const uint8_t* const rows[4], int inner, uint8_t* out, int channels);

} // namespace Image
