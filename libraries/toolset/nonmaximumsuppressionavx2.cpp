// The block maxima's row kernels on the AVX2 road: 32 columns a step, the SSE2 road's bytes.
#include "toolset/avx2rows.h"
#include <immintrin.h>
#include "toolset/nonmaximumlanes.h"

namespace Image {

namespace {

// Supplies the unsigned byte operations, 32 lanes at a time, with which the shared NonMaximumLanes
// templates are instantiated; the two exported functions only forward their arguments to them.
// Loads and stores are unaligned, so rows may start at any address. A comparison yields 0xFF or
// 0x00 per byte, and Mask packs those into one bit per lane.
struct CLanes {
    static constexpr int Lanes = 32;
    static __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i Zero() { return _mm256_setzero_si256(); }
    static __m256i Max(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
    // b - a saturates to 0.
    static __m256i AtLeast(__m256i a, __m256i b)
    {
        // AVX2 compares bytes only as signed, hence the subtraction: a = 200, b = 100 gives 0 and
        // so 0xFF.
        return _mm256_cmpeq_epi8(_mm256_subs_epu8(b, a), _mm256_setzero_si256());
    }
    // a > b is the complement of b >= a, so equal bytes give 0x00.
    static __m256i Above(__m256i a, __m256i b) { return _mm256_xor_si256(AtLeast(b, a), _mm256_set1_epi8(-1)); }
    static __m256i AndMask(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    static uint32_t Mask(__m256i a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
};

} // namespace

void KeptColumnsAvx2(uint16_t* bits, const uint8_t* row, const uint8_t* const* window, int windowCount,
    const uint8_t* const* later, int laterCount, int begin, int end)
{
    NonMaximumLanes::KeptColumns<CLanes>(bits, row, window, windowCount, later, laterCount, begin, end);
}

void BuildLevelsAvx2(uint8_t* const* levels, int count, int last, int n)
{
    NonMaximumLanes::BuildLevels<CLanes>(levels, count, last, n);
}

} // namespace Image
