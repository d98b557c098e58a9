// The 1-4-6-4-1 row filter on the AVX2 road: 32 bytes a step in 16-bit lanes; unpacking and packing stay
// within each 128-bit half, so the bytes keep their order.
#include "scaling/smoothfiveavx2.h"
#include <immintrin.h>

namespace Image {

int SmoothFiveAvx2(const uint8_t* s, uint8_t* t, int n, int stride)
{
    const __m256i zero = _mm256_setzero_si256();
    const auto at = [&](int i) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)); };
    const auto sum = [](__m256i a, __m256i b, __m256i c, __m256i d, __m256i e) {
        const __m256i c6 = _mm256_add_epi16(_mm256_slli_epi16(c, 2), _mm256_slli_epi16(c, 1));
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a, e), _mm256_add_epi16(_mm256_slli_epi16(_mm256_add_epi16(b, d), 2), c6)), 4);
    };
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = at(i - 2 * stride), b = at(i - stride), c = at(i), d = at(i + stride), e = at(i + 2 * stride);
        const __m256i low = sum(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(c, zero),
            _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(e, zero));
        const __m256i high = sum(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(c, zero),
            _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(e, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), _mm256_packus_epi16(low, high));
    }
    return i;
}

} // namespace Image
