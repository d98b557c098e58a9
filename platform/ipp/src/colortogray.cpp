// Three-channel bytes to one gray byte with three weights: floor(c0*p0 + c1*p1 + c2*p2 + 0.5), saturated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include "colortograyavx2.h"
#include "stubstate.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace IppStub;

namespace {

const double kQ15 = 32768.0;
// Weights up to this many Q15 units keep every sum well inside int32.
const int kMaxQ15Weight = 1 << 20;

inline Ipp8u Saturate(int v)
{
    return static_cast<Ipp8u>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Weights that are exact multiples of 1/32768 make every term, sum and the +0.5 exact in double,
// so the integer form below gives the very bytes of the double formula.
bool ToQ15(const Ipp32f coeffs[3], int q[3])
{
    for (int i = 0; i < 3; i++) {
        double scaled = static_cast<double>(coeffs[i]) * kQ15;
        if (!(std::fabs(scaled) <= kMaxQ15Weight) || scaled != std::floor(scaled)) {
            return false;
        }
        q[i] = static_cast<int>(scaled);
    }
    return true;
}

inline Ipp8u PixelQ15(const Ipp8u* p, int q0, int q1, int q2)
{
    return static_cast<Ipp8u>((q0 * p[0] + q1 * p[1] + q2 * p[2] + 16384) >> 15);
}

#ifdef __SSE2__
// Pixels per vector step; a step reads the byte before its first pixel and the one after its last.
const int kStepPixels = 16;

// Four pixels from two 8-byte loads, each starting one byte before a pixel pair: then every pixel lies
// inside one 32-bit lane, its bytes split between the even-byte and odd-byte words, so that two
// multiply-adds of word pairs against lane-alternating weights give the four sums. The result is the
// sum >> 14; the final rounding halves it.
inline __m128i Sums4(const Ipp8u* before, __m128i lowBytes, __m128i wEven, __m128i wOdd)
{
    const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(before)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(before + 6)));
    const __m128i even = _mm_madd_epi16(_mm_and_si128(pairs, lowBytes), wEven);
    const __m128i odd = _mm_madd_epi16(_mm_srli_epi16(pairs, 8), wOdd);
    return _mm_srli_epi32(_mm_add_epi32(even, odd), 14);
}

// (floor(s / 16384) + 1) >> 1 is floor((s + 16384) / 32768), so a rounding average gives the result.
inline void Step16(const Ipp8u* s, Ipp8u* d, __m128i lowBytes, __m128i wEven, __m128i wOdd)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_packs_epi32(Sums4(s - 1, lowBytes, wEven, wOdd), Sums4(s + 11, lowBytes, wEven, wOdd));
    const __m128i hi = _mm_packs_epi32(Sums4(s + 23, lowBytes, wEven, wOdd), Sums4(s + 35, lowBytes, wEven, wOdd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(_mm_avg_epu16(lo, zero), _mm_avg_epu16(hi, zero)));
}

// A whole row, or nothing (returns 0) when it is too short for one step. The first and last pixels go
// one at a time so that no read leaves the row. Needs weights in [0, 32767] summing to at most 32768.
int ConvertRowQ15Sse2(const Ipp8u* s, Ipp8u* d, int width, int q0, int q1, int q2)
{
    if (width < kStepPixels + 2) {
        return 0;
    }
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    // Bytes (junk, c0, c1, c2) and (c0, c1, c2, junk) in the two lanes of a pair: the first pixel's
    // even bytes are (junk, c1), its odd (c0, c2); the second's even (c0, c2), its odd (c1, junk).
    const int w02 = static_cast<int>(static_cast<uint32_t>(q0) | (static_cast<uint32_t>(q2) << 16));
    const int w1High = static_cast<int>(static_cast<uint32_t>(q1) << 16);
    const __m128i wEven = _mm_set_epi32(w02, w1High, w02, w1High);
    const __m128i wOdd = _mm_set_epi32(q1, w02, q1, w02);
    d[0] = PixelQ15(s, q0, q1, q2);
    int x = 1;
    for (; x + kStepPixels < width; x += kStepPixels) {
        Step16(s + 3 * x, d + x, lowBytes, wEven, wOdd);
    }
    // One overlapping step for the rest: it writes the same bytes again.
    if (x < width - 1) {
        const int last = width - 1 - kStepPixels;
        Step16(s + 3 * last, d + last, lowBytes, wEven, wOdd);
    }
    d[width - 1] = PixelQ15(s + 3 * (width - 1), q0, q1, q2);
    return width;
}
#endif

void ConvertQ15(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, const int q[3])
{
    const int q0 = q[0];
    const int q1 = q[1];
    const int q2 = q[2];
    // With weights summing to at most 1 the result never needs saturating.
    const bool nonNegative = q0 >= 0 && q1 >= 0 && q2 >= 0 && q0 + q1 + q2 <= 32768;
#ifdef __SSE2__
    const bool vector = nonNegative && q0 < 32768 && q1 < 32768 && q2 < 32768;
    const bool avx2 = vector && UseAvx2();
#endif
    for (int y = 0; y < roi.height; y++) {
        const Ipp8u* s = src + static_cast<ptrdiff_t>(y) * srcStep;
        Ipp8u* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        int x = 0;
        if (nonNegative) {
#ifdef __SSE2__
            if (avx2) {
                x = ConvertRowQ15Avx2(s, d, roi.width, q0, q1, q2);
            }
            if (vector && x == 0) {
                x = ConvertRowQ15Sse2(s, d, roi.width, q0, q1, q2);
            }
#endif
            for (; x < roi.width; x++) {
                d[x] = PixelQ15(s + 3 * x, q0, q1, q2);
            }
        } else {
            for (; x < roi.width; x++) {
                int v = q0 * s[3 * x] + q1 * s[3 * x + 1] + q2 * s[3 * x + 2] + 16384;
                // Floor division, also for negative sums.
                d[x] = Saturate(v >= 0 ? v >> 15 : -((-v + 32767) >> 15));
            }
        }
    }
}

void ConvertDouble(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, const Ipp32f coeffs[3])
{
    const double c0 = coeffs[0];
    const double c1 = coeffs[1];
    const double c2 = coeffs[2];
    for (int y = 0; y < roi.height; y++) {
        const Ipp8u* s = src + static_cast<ptrdiff_t>(y) * srcStep;
        Ipp8u* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        for (int x = 0; x < roi.width; x++) {
            double v = std::floor(c0 * s[3 * x] + c1 * s[3 * x + 1] + c2 * s[3 * x + 2] + 0.5);
            // The negated test also sends NaN to 0.
            d[x] = !(v > 0.0) ? 0 : (v >= 255.0 ? 255 : static_cast<Ipp8u>(v));
        }
    }
}

} // namespace

extern "C" IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi,
    const Ipp32f coeffs[3])
{
    IppStatus forced = Enter(F_ColorToGray);
    if (forced < 0) {
        return forced;
    }
    if (src == nullptr || dst == nullptr || coeffs == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0) {
        return ippStsSizeErr;
    }
    if (srcStep / 3 < roi.width || dstStep < roi.width) {
        return ippStsStepErr;
    }
    int q[3];
    if (ToQ15(coeffs, q)) {
        ConvertQ15(src, srcStep, dst, dstStep, roi, q);
    } else {
        ConvertDouble(src, srcStep, dst, dstStep, roi, coeffs);
    }
    return forced;
}
