// Colour to gray on the AVX2 road: the SSE2 road's four-pixel sums, two groups of four per vector, so 32
// pixels a step; the integer sums are exact, so the bytes are the SSE2 road's. Built with -mavx2.
#include "colortograyavx2.h"
#include <immintrin.h>

namespace IppStub {

namespace {

const int kStepPixels = 32;

inline Ipp8u PixelQ15(const Ipp8u* p, int q0, int q1, int q2)
{
    return static_cast<Ipp8u>((q0 * p[0] + q1 * p[1] + q2 * p[2] + 16384) >> 15);
}

inline __m128i Load8(const Ipp8u* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Eight pixels from four 8-byte loads, each starting one byte before a pixel pair (see the SSE2 road):
// the first four in the low half, the next four in the high half. The result is the sum >> 14.
inline __m256i Sums8(const Ipp8u* before, __m256i lowBytes, __m256i wEven, __m256i wOdd)
{
    const __m128i low = _mm_unpacklo_epi64(Load8(before), Load8(before + 6));
    const __m128i high = _mm_unpacklo_epi64(Load8(before + 12), Load8(before + 18));
    const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m256i even = _mm256_madd_epi16(_mm256_and_si256(pairs, lowBytes), wEven);
    const __m256i odd = _mm256_madd_epi16(_mm256_srli_epi16(pairs, 8), wOdd);
    return _mm256_srli_epi32(_mm256_add_epi32(even, odd), 14);
}

// (floor(s / 16384) + 1) >> 1 is floor((s + 16384) / 32768); the packs work within halves, the
// permutation puts the four-pixel groups back in order.
inline void Step32(const Ipp8u* s, Ipp8u* d, __m256i lowBytes, __m256i wEven, __m256i wOdd)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_packs_epi32(Sums8(s - 1, lowBytes, wEven, wOdd), Sums8(s + 23, lowBytes, wEven, wOdd));
    const __m256i hi = _mm256_packs_epi32(Sums8(s + 47, lowBytes, wEven, wOdd), Sums8(s + 71, lowBytes, wEven, wOdd));
    const __m256i bytes = _mm256_packus_epi16(_mm256_avg_epu16(lo, zero), _mm256_avg_epu16(hi, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

} // namespace

int ConvertRowQ15Avx2(const Ipp8u* s, Ipp8u* d, int width, int q0, int q1, int q2)
{
    if (width < kStepPixels + 2) {
        return 0;
    }
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    const int w02 = static_cast<int>(static_cast<uint32_t>(q0) | (static_cast<uint32_t>(q2) << 16));
    const int w1High = static_cast<int>(static_cast<uint32_t>(q1) << 16);
    const __m256i wEven = _mm256_setr_epi32(w1High, w02, w1High, w02, w1High, w02, w1High, w02);
    const __m256i wOdd = _mm256_setr_epi32(w02, q1, w02, q1, w02, q1, w02, q1);
    d[0] = PixelQ15(s, q0, q1, q2);
    int x = 1;
    for (; x + kStepPixels < width; x += kStepPixels) {
        Step32(s + 3 * x, d + x, lowBytes, wEven, wOdd);
    }
    // One overlapping step for the rest: it writes the same bytes again.
    if (x < width - 1) {
        const int last = width - 1 - kStepPixels;
        Step32(s + 3 * last, d + last, lowBytes, wEven, wOdd);
    }
    d[width - 1] = PixelQ15(s + 3 * (width - 1), q0, q1, q2);
    return width;
}

} // namespace IppStub
