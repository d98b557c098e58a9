// The edge-directed enlargement eight source pixels a step: the corner rules of pixelupscalerimpl.cpp with
// every branch turned into a lane mask, so that a noisy page costs no mispredicted jumps.
#pragma once
#include <cstdint>

namespace Image {

// The blocks of source pixels 2 .. x - 1 of one row (rows and out as for UpscaleRow, the plain copies already
// in out), eight at a time while the window stays inside the row; returns x, where the caller goes on.
int UpscaleRowInLanes(const uint8_t* const rows[5], int width, int factor, uint8_t* const* out);

} // namespace Image
