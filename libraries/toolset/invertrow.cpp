// Byte inversion with SSE2 (the x86-64 baseline): a vector of 255s minus 16 unaligned bytes at a time.
#include "toolset/invertrow.h"
#include <emmintrin.h>

namespace Image {

void InvertBytesScalar(const uint8_t* src, uint8_t* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = static_cast<uint8_t>(255 - src[i]);
    }
}

void InvertBytes(const uint8_t* src, uint8_t* dst, int n)
{
    const int vectorBytes = InvertVectorBytes(n);
    const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
    const auto step = [&](int i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(all, v));
    };
    int i = 0;
    // Four steps a round keep more loads in flight; the steps and their bytes are the same.
    for (; i + 64 <= vectorBytes; i += 64) {
        step(i);
        step(i + 16);
        step(i + 32);
        step(i + 48);
    }
    for (; i < vectorBytes; i += 16) {
        step(i);
    }
    InvertBytesScalar(src + vectorBytes, dst + vectorBytes, n - vectorBytes);
}

} // namespace Image
