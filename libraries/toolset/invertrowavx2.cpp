// Byte inversion on the AVX2 road: a vector of 255s minus 32 unaligned bytes at a time; the SSE2 road
// does the rest.
#include "toolset/avx2rows.h"
#include <immintrin.h>

namespace Image {

int InvertBytesAvx2(const uint8_t* src, uint8_t* dst, int n)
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
    return i;
}

} // namespace Image
