// The AVX2 road of the min-max filter: the row kernels on 32-byte vectors. Built with -mavx2; only
// minmaxlanes.h's templates, instantiated on this file's own types, are compiled here.
#include "morphology/minmaxfilteravx2.h"
#include <immintrin.h>
#include "morphology/minmaxlanes.h"

namespace Image {
namespace MinMaxFilterAvx2 {

namespace {

struct CLoads {
    static constexpr int Lanes = 32;
    static __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};

struct CMax : CLoads {
    static __m256i Of(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
    static uint8_t Of(uint8_t a, uint8_t b) { return a > b ? a : b; }
};

struct CMin : CLoads {
    static __m256i Of(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
    static uint8_t Of(uint8_t a, uint8_t b) { return a < b ? a : b; }
};

} // namespace

void WindowMax(uint8_t* work, int end, int span)
{
    MinMaxLanes::WindowExtrema<CMax>(work, end, span);
}

void WindowMin(uint8_t* work, int end, int span)
{
    MinMaxLanes::WindowExtrema<CMin>(work, end, span);
}

void CombineMax(uint8_t* target, const uint8_t* const* sources, int count, int width)
{
    MinMaxLanes::CombineRows<CMax>(target, sources, count, width);
}

void CombineMin(uint8_t* target, const uint8_t* const* sources, int count, int width)
{
    MinMaxLanes::CombineRows<CMin>(target, sources, count, width);
}

} // namespace MinMaxFilterAvx2
} // namespace Image
