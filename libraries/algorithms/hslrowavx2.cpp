// The byte HSL's divisions on the AVX2 road: four pixels' doubles a step, each lane the SSE2 road's
// operations in its order.
#include "algorithms/hslrowavx2.h"
#include <immintrin.h>

namespace Image {

void HslDoublesAvx2(const int32_t* twiceA, const int32_t* twiceB, const int32_t* offset, const int32_t* delta,
    const int32_t* twiceS, const int32_t* divisor, int n, int32_t* hue, int32_t* saturation)
{
    const auto load = [](const int32_t* p) {
        return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    };
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d top = _mm256_set1_pd(255.0);
    for (int i = 0; i < n; i += 4) {
        const __m256d d = load(delta + i);
        const __m256d a = _mm256_div_pd(_mm256_mul_pd(load(twiceA + i), half), d);
        const __m256d b = _mm256_div_pd(_mm256_mul_pd(load(twiceB + i), half), d);
        const __m256d h = _mm256_sub_pd(_mm256_add_pd(load(offset + i), a), b);
        const __m256d s = _mm256_min_pd(_mm256_div_pd(_mm256_mul_pd(load(twiceS + i), half), load(divisor + i)), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hue + i), _mm256_cvttpd_epi32(h));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(saturation + i), _mm256_cvttpd_epi32(s));
    }
}

} // namespace Image
