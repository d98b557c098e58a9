// The vector road of the fast median for radius 1 and 2: the networks of fastmedianlanes.h sixteen pixels a
// step (SSE2), or thirty-two on the AVX2 road (fastmedianvectoravx2.cpp).
#include "fastmedianvector.h"
#include <emmintrin.h>
#include "avx2rows.h"
#include "fastmedianlanes.h"
#include "simdroad.h"

namespace Image {

namespace {

struct CSse2 {
    using Vector = __m128i;
    static constexpr int Lanes = 16;
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
    static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

} // namespace

void MedianRowVector(const uint8_t* const* rows, int radius, int width, int paddedWidth, uint8_t* out, uint8_t* scratch)
{
    if (Simd::UseAvx2()) {
        MedianRowVectorAvx2(rows, radius, width, paddedWidth, out, scratch);
    } else if (radius == 1) {
        MedianLanes::MedianRow<1, CSse2>(rows, width, paddedWidth, out, scratch);
    } else {
        MedianLanes::MedianRow<2, CSse2>(rows, width, paddedWidth, out, scratch);
    }
}

} // namespace Image
