// Byte inversion on the AVX2 road: a vector of 255s minus 32 unaligned bytes at a time; then one step of
// 16 and single bytes, so that no byte is read after it was written when src equals dst.
#include "toolset/avx2rows.h"
#include <immintrin.h>

namespace Image {

void InvertBytesAvx2(const uint8_t* src, uint8_t* dst, int n)
{
    const __m256i all = _mm256_set1_epi8(static_cast<char>(0xFF));
    const auto step = [&](int i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_sub_epi8(all, v));
    };
    int i = 0;
    for (; i + 128 <= n; i += 128) {
        step(i);
        step(i + 32);
        step(i + 64);
        step(i + 96);
    }
    for (; i + 32 <= n; i += 32) {
        step(i);
    }
    if (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(_mm256_castsi256_si128(all), v));
        i += 16;
    }
    for (; i < n; ++i) {
        dst[i] = static_cast<uint8_t>(255 - src[i]);
    }
}

} // namespace Image
