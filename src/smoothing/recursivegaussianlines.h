// Line routines of the recursive Gaussian's vertical passes: the storing rules, the scalar column
// recursions in either precision, and the four-lane blocks of 16 byte columns, one row or two at a time.
#pragma once
#include <emmintrin.h>
#include <cstdint>
#include "recursivegaussiancoefficients.h"

namespace Image {
namespace RecursiveGaussianLines {

// The scalar storing rule: clamp, then truncate toward zero. A value that is not a number stores 0,
// as the vector rule's saturation gives.
inline uint8_t Truncated(float v)
{
    return v > 0.0f ? (v < 255.0f ? static_cast<uint8_t>(static_cast<int>(v)) : 255) : 0;
}

// Byte columns covered by 16-wide vector blocks; the last column always falls in the remainder.
inline int VectorBlockBytes(int rowBytes)
{
    return rowBytes > 16 ? 16 * ((rowBytes - 1) / 16) : 0;
}

// ---- vertical passes: one state pair per byte column ----

// Edge steady state gain * x; T is the precision it is formed in.
template <class T>
inline void InitStates(T gain, const uint8_t* x, float* first, float* second, int begin, int end)
{
    for (int c = begin; c < end; ++c) {
        first[c] = second[c] = static_cast<float>(gain * x[c]);
    }
}

// y = a0 x[n] + a1 x[n-1] - b1 y[n-1] - b2 y[n-2] in T, kept as float; older state overwritten.
template <class T>
inline void CausalColumns(const CCoefficients<T>& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
    float* yPrev2, uint8_t* out, int begin, int end)
{
    for (int c = begin; c < end; ++c) {
        const float y = static_cast<float>(((k.a0 * x[c] + k.a1 * xPrev[c]) - k.b1 * yPrev[c]) - k.b2 * yPrev2[c]);
        yPrev2[c] = y;
        out[c] = Truncated(y);
    }
}

template <class T>
inline void AnticausalColumns(const CCoefficients<T>& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
    float* yNext2, uint8_t* out, int begin, int end)
{
    for (int c = begin; c < end; ++c) {
        const float y = static_cast<float>(((k.a2 * x1[c] + k.a3 * x2[c]) - k.b1 * yNext[c]) - k.b2 * yNext2[c]);
        yNext2[c] = y;
        out[c] = Truncated(out[c] + y);
    }
}

inline void LoadFloats16(const uint8_t* p, __m128 f[4])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(v, zero);
    const __m128i hi = _mm_unpackhi_epi8(v, zero);
    f[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
    f[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
    f[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
    f[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
}

// Rounds to nearest (ties to even) and saturates to 0..255.
inline void StoreRounded16(uint8_t* p, const __m128 f[4])
{
    const __m128i a = _mm_packs_epi32(_mm_cvtps_epi32(f[0]), _mm_cvtps_epi32(f[1]));
    const __m128i b = _mm_packs_epi32(_mm_cvtps_epi32(f[2]), _mm_cvtps_epi32(f[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
}

struct CVectorCoefficients {
    explicit CVectorCoefficients(const CCoefficients<float>& k)
        : a0(_mm_set1_ps(k.a0)), a1(_mm_set1_ps(k.a1)), a2(_mm_set1_ps(k.a2)), a3(_mm_set1_ps(k.a3)),
          b1(_mm_set1_ps(k.b1)), b2(_mm_set1_ps(k.b2)), causalGain(_mm_set1_ps(k.causalGain)),
          anticausalGain(_mm_set1_ps(k.anticausalGain))
    {
    }
    __m128 a0, a1, a2, a3, b1, b2, causalGain, anticausalGain;
};

inline __m128 Recursion(__m128 ka, __m128 kb, __m128 x1, __m128 x2, const CVectorCoefficients& k, __m128 y1,
    __m128 y2)
{
    const __m128 feed = _mm_add_ps(_mm_mul_ps(ka, x1), _mm_mul_ps(kb, x2));
    return _mm_sub_ps(_mm_sub_ps(feed, _mm_mul_ps(k.b1, y1)), _mm_mul_ps(k.b2, y2));
}

inline void CausalBlocks(const CVectorCoefficients& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
    float* yPrev2, uint8_t* out, int end)
{
    for (int c = 0; c < end; c += 16) {
        __m128 cur[4], prev[4], y[4];
        LoadFloats16(x + c, cur);
        LoadFloats16(xPrev + c, prev);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            y[j] = Recursion(k.a0, k.a1, cur[j], prev[j], k, _mm_load_ps(yPrev + c + 4 * j),
                _mm_load_ps(yPrev2 + c + 4 * j));
            _mm_store_ps(yPrev2 + c + 4 * j, y[j]);
        }
        StoreRounded16(out + c, y);
    }
}

inline void AnticausalBlocks(const CVectorCoefficients& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
    float* yNext2, uint8_t* out, int end)
{
    for (int c = 0; c < end; c += 16) {
        __m128 next[4], next2[4], stored[4], sum[4];
        LoadFloats16(x1 + c, next);
        LoadFloats16(x2 + c, next2);
        LoadFloats16(out + c, stored);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m128 y = Recursion(k.a2, k.a3, next[j], next2[j], k, _mm_load_ps(yNext + c + 4 * j),
                _mm_load_ps(yNext2 + c + 4 * j));
            _mm_store_ps(yNext2 + c + 4 * j, y);
            sum[j] = _mm_add_ps(stored[j], y);
        }
        StoreRounded16(out + c, sum);
    }
}

// The block columns of a row as floats, for the first pair of rows of a pass.
inline void CarryFloats(const uint8_t* x, float* carried, int end)
{
    for (int c = 0; c < end; c += 16) {
        __m128 f[4];
        LoadFloats16(x + c, f);
        for (int j = 0; j < 4; ++j) {
            _mm_store_ps(carried + c + 4 * j, f[j]);
        }
    }
}

// Two consecutive rows of a vertical pass per load of the states: the second row's recursion takes
// the first row's outputs from registers. Afterwards last holds the second row, older the first.
// The previous row comes as floats from carried, which then receives the second row.
inline void CausalBlocksPair(const CVectorCoefficients& k, float* carried, const uint8_t* x0, const uint8_t* x1,
    float* last, float* older, uint8_t* out0, uint8_t* out1, int end)
{
    for (int c = 0; c < end; c += 16) {
        __m128 row0[4], row1[4], y0[4], y1[4];
        LoadFloats16(x0 + c, row0);
        LoadFloats16(x1 + c, row1);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m128 prev = _mm_load_ps(carried + c + 4 * j);
            _mm_store_ps(carried + c + 4 * j, row1[j]);
            const __m128 l = _mm_load_ps(last + c + 4 * j);
            y0[j] = Recursion(k.a0, k.a1, row0[j], prev, k, l, _mm_load_ps(older + c + 4 * j));
            y1[j] = Recursion(k.a0, k.a1, row1[j], row0[j], k, y0[j], l);
            _mm_store_ps(older + c + 4 * j, y0[j]);
            _mm_store_ps(last + c + 4 * j, y1[j]);
        }
        StoreRounded16(out0 + c, y0);
        StoreRounded16(out1 + c, y1);
    }
}

// Rows y (out0) and y - 1 (out1) from source rows y + 2 (as floats in carried, which then receives
// row y), y + 1 and y.
inline void AnticausalBlocksPair(const CVectorCoefficients& k, float* carried, const uint8_t* x1, const uint8_t* x0,
    float* last, float* older, uint8_t* out0, uint8_t* out1, int end)
{
    for (int c = 0; c < end; c += 16) {
        __m128 row1[4], row0[4], sum0[4], sum1[4];
        LoadFloats16(x1 + c, row1);
        LoadFloats16(x0 + c, row0);
        LoadFloats16(out0 + c, sum0);
        LoadFloats16(out1 + c, sum1);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m128 row2 = _mm_load_ps(carried + c + 4 * j);
            _mm_store_ps(carried + c + 4 * j, row0[j]);
            const __m128 l = _mm_load_ps(last + c + 4 * j);
            const __m128 y0 = Recursion(k.a2, k.a3, row1[j], row2, k, l, _mm_load_ps(older + c + 4 * j));
            const __m128 y1 = Recursion(k.a2, k.a3, row0[j], row1[j], k, y0, l);
            _mm_store_ps(older + c + 4 * j, y0);
            _mm_store_ps(last + c + 4 * j, y1);
            sum0[j] = _mm_add_ps(sum0[j], y0);
            sum1[j] = _mm_add_ps(sum1[j], y1);
        }
        StoreRounded16(out0 + c, sum0);
        StoreRounded16(out1 + c, sum1);
    }
}

} // namespace RecursiveGaussianLines
} // namespace Image
