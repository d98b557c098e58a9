// Three-channel bytes to one gray byte with three weights: floor(c0*p0 + c1*p1 + c2*p2 + 0.5), saturated.
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// Splits 16 packed three-byte pixels into their three channels: each round is a perfect shuffle of
// the 48 bytes, and four rounds leave channel k in vector k.
inline void Deinterleave3(const Ipp8u* p, __m128i& c0, __m128i& c1, __m128i& c2)
{
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    for (int round = 0; round < 4; round++) {
        const __m128i n0 = _mm_unpacklo_epi8(v0, _mm_unpackhi_epi64(v1, v1));
        const __m128i n1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(v0, v0), v2);
        const __m128i n2 = _mm_unpacklo_epi8(v1, _mm_unpackhi_epi64(v2, v2));
        v0 = n0;
        v1 = n1;
        v2 = n2;
    }
    c0 = v0;
    c1 = v1;
    c2 = v2;
}

// Four pixels: (q0*p0 + q1*p1) and (q2*p2 + 16384*1) by two multiply-adds of word pairs.
inline __m128i Sum4(__m128i pairs01, __m128i pairs2one, __m128i w01, __m128i w2half)
{
    const __m128i s = _mm_add_epi32(_mm_madd_epi16(pairs01, w01), _mm_madd_epi16(pairs2one, w2half));
    return _mm_srli_epi32(s, 15);
}

// Sixteen pixels per step; needs weights in [0, 32767] summing to at most 32768.
int ConvertRowQ15Sse2(const Ipp8u* s, Ipp8u* d, int width, int q0, int q1, int q2)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i w01 = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(q0) | (static_cast<uint32_t>(q1) << 16)));
    const __m128i w2half = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(q2) | (16384u << 16)));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i c0, c1, c2;
        Deinterleave3(s + 3 * x, c0, c1, c2);
        const __m128i c0lo = _mm_unpacklo_epi8(c0, zero), c0hi = _mm_unpackhi_epi8(c0, zero);
        const __m128i c1lo = _mm_unpacklo_epi8(c1, zero), c1hi = _mm_unpackhi_epi8(c1, zero);
        const __m128i c2lo = _mm_unpacklo_epi8(c2, zero), c2hi = _mm_unpackhi_epi8(c2, zero);
        const __m128i r0 = Sum4(_mm_unpacklo_epi16(c0lo, c1lo), _mm_unpacklo_epi16(c2lo, one), w01, w2half);
        const __m128i r1 = Sum4(_mm_unpackhi_epi16(c0lo, c1lo), _mm_unpackhi_epi16(c2lo, one), w01, w2half);
        const __m128i r2 = Sum4(_mm_unpacklo_epi16(c0hi, c1hi), _mm_unpacklo_epi16(c2hi, one), w01, w2half);
        const __m128i r3 = Sum4(_mm_unpackhi_epi16(c0hi, c1hi), _mm_unpackhi_epi16(c2hi, one), w01, w2half);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), packed);
    }
    return x;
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
#endif
    for (int y = 0; y < roi.height; y++) {
        const Ipp8u* s = src + static_cast<ptrdiff_t>(y) * srcStep;
        Ipp8u* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        int x = 0;
        if (nonNegative) {
#ifdef __SSE2__
            if (vector) {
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
