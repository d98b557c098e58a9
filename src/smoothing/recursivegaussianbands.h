// Line routines of the recursive Gaussian's horizontal pass: one row alone in the scalar precision, and
// bands of four rows, one row per lane, gathered into and scattered from position-major float buffers.
#pragma once
#include <algorithm>
#include "recursivegaussianbandsteps.h"
#include "recursivegaussianlines.h"

namespace Image {
namespace RecursiveGaussianLines {

// One row alone: double arithmetic, float states, y1 + y2 in single precision, truncating store.
template <int C> void SmoothRowScalar(const CCoefficients<double>& k, uint8_t* row, int width, float* causal)
{
    if (width == 0) {
        return;
    }
    for (int ch = 0; ch < C; ++ch) {
        uint8_t* x = row + ch;
        int xPrev = x[0];
        float y1 = static_cast<float>(k.causalGain * x[0]);
        float y2 = y1;
        for (int i = 0; i < width; ++i) {
            const int xi = x[i * C];
            const float y = static_cast<float>(((k.a0 * xi + k.a1 * xPrev) - k.b1 * y1) - k.b2 * y2);
            causal[i] = y;
            y2 = y1;
            y1 = y;
            xPrev = xi;
        }
        int x1 = x[(width - 1) * C];
        int x2 = x1;
        y1 = static_cast<float>(k.anticausalGain * x1);
        y2 = y1;
        for (int i = width - 1; i >= 0; --i) {
            const int xi = x[i * C];
            const float y = static_cast<float>(((k.a2 * x1 + k.a3 * x2) - k.b1 * y1) - k.b2 * y2);
            x[i * C] = Truncated(causal[i] + y);
            y2 = y1;
            y1 = y;
            x2 = x1;
            x1 = xi;
        }
    }
}

// Transpose of four 16-byte rows: u[k] byte 4q + r = row r byte 4k + q. Applied twice more, it undoes itself.
inline void Transpose4x16(const __m128i v[4], __m128i u[4])
{
    const __m128i t0 = _mm_unpacklo_epi8(v[0], v[1]);
    const __m128i t1 = _mm_unpackhi_epi8(v[0], v[1]);
    const __m128i t2 = _mm_unpacklo_epi8(v[2], v[3]);
    const __m128i t3 = _mm_unpackhi_epi8(v[2], v[3]);
    u[0] = _mm_unpacklo_epi16(t0, t2);
    u[1] = _mm_unpackhi_epi16(t0, t2);
    u[2] = _mm_unpacklo_epi16(t1, t3);
    u[3] = _mm_unpackhi_epi16(t1, t3);
}

// xs[i * K + g] = the bytes of band g's four rows at position i, as floats (one row per lane).
// Chunk by chunk for all bands, so that each stretch of xs is written whole.
template <int K> void GatherBands(uint8_t* const* rows, int rowBytes, __m128* xs)
{
    const __m128i zero = _mm_setzero_si128();
    const int chunks = rowBytes & ~15;
    for (int b = 0; b < chunks; b += 16) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            __m128i v[4], u[4];
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[4 * g + r] + b));
            }
            Transpose4x16(v, u);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i lo = _mm_unpacklo_epi8(u[q], zero);
                const __m128i hi = _mm_unpackhi_epi8(u[q], zero);
                __m128* dst = xs + (b + 4 * q) * K + g;
                dst[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
                dst[K] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
                dst[2 * K] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
                dst[3 * K] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
            }
        }
    }
    for (int i = chunks; i < rowBytes; ++i) {
        for (int g = 0; g < K; ++g) {
            uint8_t* const* band = rows + 4 * g;
            xs[i * K + g] = _mm_setr_ps(band[0][i], band[1][i], band[2][i], band[3][i]);
        }
    }
}

// Writes the rounded integers of out[i * K + g] back into the bands' rows, saturated to 0..255.
template <int K> void ScatterBands(const __m128i* out, int rowBytes, uint8_t* const* rows)
{
    const int chunks = rowBytes & ~15;
    for (int b = 0; b < chunks; b += 16) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            __m128i u[4], w[4], v[4];
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i* src = out + (b + 4 * q) * K + g;
                u[q] = _mm_packus_epi16(_mm_packs_epi32(src[0], src[K]), _mm_packs_epi32(src[2 * K], src[3 * K]));
            }
            Transpose4x16(u, w);
            Transpose4x16(w, v);
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[4 * g + r] + b), v[r]);
            }
        }
    }
    for (int i = chunks; i < rowBytes; ++i) {
        for (int g = 0; g < K; ++g) {
            alignas(16) int32_t value[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(value), out[i * K + g]);
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                rows[4 * g + r][i] = static_cast<uint8_t>(value[r] < 0 ? 0 : (value[r] > 255 ? 255 : value[r]));
            }
        }
    }
}

// The SSE2 road's width for the band recursions.
struct CFourLanes {
    typedef __m128 V;
    typedef __m128i I;
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static I Round(V a) { return _mm_cvtps_epi32(a); }
};

// K bands of four rows at once, one row per lane: single precision, round to nearest on store.
template <int C, int K>
inline void SmoothBands(const CVectorCoefficients& k, uint8_t* const* rows, int width, __m128* xs, __m128* ys)
{
    const int rowBytes = width * C;
    GatherBands<K>(rows, rowBytes, xs);
    RecursiveGaussianBandSteps::BandRecursions<CFourLanes, C, K>(k, xs, ys, width);
    ScatterBands<K>(reinterpret_cast<const __m128i*>(ys), rowBytes, rows);
}

} // namespace RecursiveGaussianLines
} // namespace Image
