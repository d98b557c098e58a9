// The AVX2 road of the min-max filter: the row kernels on 32-byte vectors. Built with -mavx2; only
// minmaxlanes.h's templates, instantiated on this file's own types, are compiled here.
#include "morphology/minmaxfilteravx2.h"
#include <immintrin.h>
#include "morphology/minmaxlanes.h"

namespace Image {
namespace MinMaxFilterAvx2 {

namespace {

// Unaligned loads and stores, since the kernels read at odd shifts such as work + x + 1. The
// unnamed namespace keeps templates instantiated on these types apart from the SSE2 road's, whose
// types bear the same names.
struct CLoads {
    static constexpr int Lanes = 32;
    static __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i InvertedDifference(__m256i a, __m256i b)
    {
        // Flipping the bits gives 255 - a, and the sum wraps: a = 10, b = 3 give 245 + 3 = 248; a
        // = 3, b = 10 give 252 + 10 = 262, stored as 6.
        return _mm256_add_epi8(b, _mm256_xor_si256(a, _mm256_set1_epi8(-1)));
    }
};

struct CMax : CLoads {
    static __m256i Of(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
    // Written out, as std::max is inline code that the baseline could end up sharing. CombineRows
    // takes this byte form for rows narrower than 32.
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

// At width 40 two whole vectors are read and written: backward, forward and row need 64 bytes, the
// target 40.
void BlockStepMax(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width)
{
    MinMaxLanes::BlockStep<CMax>(target, backward, forward, row, width);
}

void BlockStepMin(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width)
{
    MinMaxLanes::BlockStep<CMin>(target, backward, forward, row, width);
}

void InvertedDifference(uint8_t* out, const uint8_t* minuend, const uint8_t* subtrahend, int width)
{
    MinMaxLanes::InvertedDifference<CLoads>(out, minuend, subtrahend, width);
}

} // namespace MinMaxFilterAvx2
} // namespace Image
