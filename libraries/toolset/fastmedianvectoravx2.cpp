// The fast median's vector road on AVX2: the networks of fastmedianlanes.h thirty-two pixels a step. Built
// with -mavx2; only those templates, instantiated on this file's own type, are compiled here.
#include "toolset/avx2rows.h"
#include <immintrin.h>
#include "fastmedianlanes.h"

namespace Image {

namespace {

struct CAvx2 {
    using Vector = __m256i;
    static constexpr int Lanes = 32;
    static __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i Min(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
    static __m256i Max(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
};

} // namespace

void MedianRowVectorAvx2(const uint8_t* const* rows, int radius, int width, int paddedWidth, uint8_t* out, uint8_t* scratch)
{
    if (radius == 1) {
        MedianLanes::MedianRow<1, CAvx2>(rows, width, paddedWidth, out, scratch);
    } else {
        MedianLanes::MedianRow<2, CAvx2>(rows, width, paddedWidth, out, scratch);
    }
}

} // namespace Image
