// The AVX2 road of the byte HSL row (algorithms/filtercolorcommon.h), in a file of its own built with -mavx2;
// taken only where the processor has AVX2 (toolset/simdroad.h). Declarations only.
#pragma once
#include <cstdint>

namespace Image {

// The double-precision part of ConvertRGBToHSL for n pixels (n a multiple of 4), from the exact integer
// terms: hue = trunc((offset + (twiceA / 2) / delta) - (twiceB / 2) / delta), saturation =
// trunc(min(255, (twiceS / 2) / divisor)). The SSE2 road computes the same two lanes at a time.
void HslDoublesAvx2(const int32_t* twiceA, const int32_t* twiceB, const int32_t* offset, const int32_t* delta,
    const int32_t* twiceS, const int32_t* divisor, int n, int32_t* hue, int32_t* saturation);

} // namespace Image
