// The AVX2 road of the smoothed halving's row filter, in a file of its own built with -mavx2; taken only
// where the processor has AVX2 (toolset/simdroad.h). Declarations only.
#pragma once
#include <cstdint>

namespace Image {

// t[i] = (s[i - 2·stride] + 4·s[i - stride] + 6·s[i] + 4·s[i + stride] + s[i + 2·stride]) >> 4 for the first
// 32 · floor(n / 32) bytes; returns that count. The SSE2 road gives the same bytes sixteen at a time.
int SmoothFiveAvx2(const uint8_t* s, uint8_t* t, int n, int stride);

} // namespace Image
