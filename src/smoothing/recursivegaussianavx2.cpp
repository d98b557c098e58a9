// The AVX2 road of the recursive Gaussian's vector path: eight single-precision lanes, two of the SSE2
// road's four-lane groups side by side, every lane's operations and their order unchanged, so that the
// bytes are the same. Built with -mavx2 and without FMA (each product is rounded before it is added).
// The short loops over a step's vectors are unrolled by pragma: left as loops, their arrays go through
// the stack and the kernels spend more on loads and stores than on arithmetic.
// Only headers without inline code, or with templates instantiated here on this file's own types, are
// included: nothing compiled here is shared with the baseline files.
#include "smoothing/recursivegaussianavx2.h"
#include <immintrin.h>
#include "smoothing/recursivegaussianbandsteps.h"

namespace Image {
namespace RecursiveGaussianAvx2 {

namespace {

// The two widths of a step: eight lanes, and four for the last 16 columns of a block run.
struct CWide {
    typedef __m256 V;
    typedef __m256i I;
    static constexpr int Lanes = 8;
    static V Set(float v) { return _mm256_set1_ps(v); }
    static V Load(const float* p) { return _mm256_load_ps(p); }
    static void Store(float* p, V v) { _mm256_store_ps(p, v); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static I Round(V a) { return _mm256_cvtps_epi32(a); }
    static void LoadBytes(const uint8_t* p, V f[4])
    {
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * j));
            f[j] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
        }
    }
    // Round to nearest (ties to even), saturate; the packs work within halves, the permutation restores order.
    static void StoreBytes(uint8_t* p, const V f[4])
    {
        const __m256i a = _mm256_packs_epi32(_mm256_cvtps_epi32(f[0]), _mm256_cvtps_epi32(f[1]));
        const __m256i b = _mm256_packs_epi32(_mm256_cvtps_epi32(f[2]), _mm256_cvtps_epi32(f[3]));
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
};

struct CNarrow {
    typedef __m128 V;
    static constexpr int Lanes = 4;
    static V Set(float v) { return _mm_set1_ps(v); }
    static V Load(const float* p) { return _mm_load_ps(p); }
    static void Store(float* p, V v) { _mm_store_ps(p, v); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static void LoadBytes(const uint8_t* p, V f[4])
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        f[0] = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(v));
        f[1] = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4)));
        f[2] = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8)));
        f[3] = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12)));
    }
    static void StoreBytes(uint8_t* p, const V f[4])
    {
        const __m128i a = _mm_packs_epi32(_mm_cvtps_epi32(f[0]), _mm_cvtps_epi32(f[1]));
        const __m128i b = _mm_packs_epi32(_mm_cvtps_epi32(f[2]), _mm_cvtps_epi32(f[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
    }
};

template <class W> struct CLanes {
    typedef typename W::V V;
    explicit CLanes(const CCoefficients<float>& k) :
        a0(W::Set(k.a0)), a1(W::Set(k.a1)), a2(W::Set(k.a2)), a3(W::Set(k.a3)), b1(W::Set(k.b1)), b2(W::Set(k.b2)),
        causalGain(W::Set(k.causalGain)), anticausalGain(W::Set(k.anticausalGain))
    {
    }
    V a0, a1, a2, a3, b1, b2, causalGain, anticausalGain;
};

using RecursiveGaussianBandSteps::Recursion;

// ---- vertical blocks: one step is 4 vectors of consecutive byte columns ----

template <class W>
inline void CausalStep(const CLanes<W>& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev, float* yPrev2,
    uint8_t* out)
{
    typename W::V cur[4], prev[4], y[4];
    W::LoadBytes(x, cur);
    W::LoadBytes(xPrev, prev);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const int at = W::Lanes * j;
        y[j] = Recursion<W>(k.a0, k.a1, cur[j], prev[j], k, W::Load(yPrev + at), W::Load(yPrev2 + at));
        W::Store(yPrev2 + at, y[j]);
    }
    W::StoreBytes(out, y);
}

template <class W>
inline void AnticausalStep(const CLanes<W>& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
    float* yNext2, uint8_t* out)
{
    typename W::V next[4], next2[4], sum[4];
    W::LoadBytes(x1, next);
    W::LoadBytes(x2, next2);
    W::LoadBytes(out, sum);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const int at = W::Lanes * j;
        const typename W::V y = Recursion<W>(k.a2, k.a3, next[j], next2[j], k, W::Load(yNext + at), W::Load(yNext2 + at));
        W::Store(yNext2 + at, y);
        sum[j] = W::Add(sum[j], y);
    }
    W::StoreBytes(out, sum);
}

// The pair steps meet two rows new to the cache, and the processor's own prefetch starts afresh at every
// page of them: each step asks for the bytes a kilobyte on in the new rows (a hint, never a fault).
inline void PrefetchAhead(const uint8_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 1024), _MM_HINT_T0);
}

template <class W>
inline void CausalPairStep(const CLanes<W>& k, float* carried, const uint8_t* x0, const uint8_t* x1, float* last,
    float* older, uint8_t* out0, uint8_t* out1)
{
    typename W::V row0[4], row1[4], y0[4], y1[4];
    PrefetchAhead(x0);
    PrefetchAhead(x1);
    W::LoadBytes(x0, row0);
    W::LoadBytes(x1, row1);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const int at = W::Lanes * j;
        const typename W::V prev = W::Load(carried + at);
        W::Store(carried + at, row1[j]);
        const typename W::V l = W::Load(last + at);
        y0[j] = Recursion<W>(k.a0, k.a1, row0[j], prev, k, l, W::Load(older + at));
        y1[j] = Recursion<W>(k.a0, k.a1, row1[j], row0[j], k, y0[j], l);
        W::Store(older + at, y0[j]);
        W::Store(last + at, y1[j]);
    }
    W::StoreBytes(out0, y0);
    W::StoreBytes(out1, y1);
}

template <class W>
inline void AnticausalPairStep(const CLanes<W>& k, float* carried, const uint8_t* x1, const uint8_t* x0, float* last,
    float* older, uint8_t* out0, uint8_t* out1)
{
    typename W::V row1[4], row0[4], sum0[4], sum1[4];
    PrefetchAhead(x0);
    PrefetchAhead(out1);
    W::LoadBytes(x1, row1);
    W::LoadBytes(x0, row0);
    W::LoadBytes(out0, sum0);
    W::LoadBytes(out1, sum1);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const int at = W::Lanes * j;
        const typename W::V row2 = W::Load(carried + at);
        W::Store(carried + at, row0[j]);
        const typename W::V l = W::Load(last + at);
        const typename W::V y0 = Recursion<W>(k.a2, k.a3, row1[j], row2, k, l, W::Load(older + at));
        const typename W::V y1 = Recursion<W>(k.a2, k.a3, row0[j], row1[j], k, y0, l);
        W::Store(older + at, y0);
        W::Store(last + at, y1);
        sum0[j] = W::Add(sum0[j], y0);
        sum1[j] = W::Add(sum1[j], y1);
    }
    W::StoreBytes(out0, sum0);
    W::StoreBytes(out1, sum1);
}

// Steps of 32 columns, then one of 16 where end leaves it: step(lanes, c) for either width.
template <class Wide, class Narrow>
inline void ForBlocks(const CCoefficients<float>& k, int end, Wide wide, Narrow narrow)
{
    const CLanes<CWide> lanes(k);
    int c = 0;
    for (; c + 32 <= end; c += 32) {
        wide(lanes, c);
    }
    if (c < end) {
        narrow(CLanes<CNarrow>(k), c);
    }
}

// ---- horizontal bands ----

// Transposes 4 x 4 blocks of bytes within each 16-byte half: in each half, u[k] byte 4q + r = row r byte
// 4k + q, like the SSE2 road's transpose of one band.
inline void Transpose4x16(const __m256i v[4], __m256i u[4])
{
    const __m256i t0 = _mm256_unpacklo_epi8(v[0], v[1]);
    const __m256i t1 = _mm256_unpackhi_epi8(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi8(v[2], v[3]);
    const __m256i t3 = _mm256_unpackhi_epi8(v[2], v[3]);
    u[0] = _mm256_unpacklo_epi16(t0, t2);
    u[1] = _mm256_unpackhi_epi16(t0, t2);
    u[2] = _mm256_unpacklo_epi16(t1, t3);
    u[3] = _mm256_unpackhi_epi16(t1, t3);
}

// xs[i * K + g] = position i of bands 2g (low half) and 2g + 1 (high half), one row per lane.
template <int K> void GatherBands(uint8_t* const* rows, int rowBytes, __m256* xs)
{
    const __m256i zero = _mm256_setzero_si256();
    const int chunks = rowBytes & ~15;
    for (int b = 0; b < chunks; b += 16) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            __m256i v[4], u[4];
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[8 * g + r] + b));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[8 * g + 4 + r] + b));
                v[r] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
            }
            Transpose4x16(v, u);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m256i lo = _mm256_unpacklo_epi8(u[q], zero);
                const __m256i hi = _mm256_unpackhi_epi8(u[q], zero);
                __m256* dst = xs + (b + 4 * q) * K + g;
                dst[0] = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(lo, zero));
                dst[K] = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(lo, zero));
                dst[2 * K] = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(hi, zero));
                dst[3 * K] = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(hi, zero));
            }
        }
    }
    for (int i = chunks; i < rowBytes; ++i) {
        for (int g = 0; g < K; ++g) {
            uint8_t* const* pair = rows + 8 * g;
            xs[i * K + g] = _mm256_setr_ps(pair[0][i], pair[1][i], pair[2][i], pair[3][i], pair[4][i], pair[5][i],
                pair[6][i], pair[7][i]);
        }
    }
}

template <int K> void ScatterBands(const __m256i* out, int rowBytes, uint8_t* const* rows)
{
    const int chunks = rowBytes & ~15;
    for (int b = 0; b < chunks; b += 16) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            __m256i u[4], w[4], v[4];
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m256i* src = out + (b + 4 * q) * K + g;
                u[q] = _mm256_packus_epi16(_mm256_packs_epi32(src[0], src[K]), _mm256_packs_epi32(src[2 * K], src[3 * K]));
            }
            Transpose4x16(u, w);
            Transpose4x16(w, v);
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[8 * g + r] + b), _mm256_castsi256_si128(v[r]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[8 * g + 4 + r] + b), _mm256_extracti128_si256(v[r], 1));
            }
        }
    }
    for (int i = chunks; i < rowBytes; ++i) {
        for (int g = 0; g < K; ++g) {
            alignas(32) int32_t value[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(value), out[i * K + g]);
            for (int r = 0; r < 8; ++r) {
                rows[8 * g + r][i] = static_cast<uint8_t>(value[r] < 0 ? 0 : (value[r] > 255 ? 255 : value[r]));
            }
        }
    }
}

// 2K bands: the SSE2 road's band routine with two bands in each vector.
template <int C, int K>
void SmoothBandPairs(const CLanes<CWide>& k, uint8_t* const* rows, int width, __m256* xs, __m256* ys)
{
    const int rowBytes = width * C;
    GatherBands<K>(rows, rowBytes, xs);
    RecursiveGaussianBandSteps::BandRecursions<CWide, C, K>(k, xs, ys, width);
    ScatterBands<K>(reinterpret_cast<const __m256i*>(ys), rowBytes, rows);
}

} // namespace

void CausalBlocks(const CCoefficients<float>& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
    float* yPrev2, uint8_t* out, int end)
{
    ForBlocks(k, end, [&](const CLanes<CWide>& lanes, int c) { CausalStep(lanes, x + c, xPrev + c, yPrev + c, yPrev2 + c, out + c); },
        [&](const CLanes<CNarrow>& lanes, int c) { CausalStep(lanes, x + c, xPrev + c, yPrev + c, yPrev2 + c, out + c); });
}

void AnticausalBlocks(const CCoefficients<float>& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
    float* yNext2, uint8_t* out, int end)
{
    ForBlocks(k, end, [&](const CLanes<CWide>& lanes, int c) { AnticausalStep(lanes, x1 + c, x2 + c, yNext + c, yNext2 + c, out + c); },
        [&](const CLanes<CNarrow>& lanes, int c) { AnticausalStep(lanes, x1 + c, x2 + c, yNext + c, yNext2 + c, out + c); });
}

void CausalBlocksPair(const CCoefficients<float>& k, float* carried, const uint8_t* x0, const uint8_t* x1, float* last,
    float* older, uint8_t* out0, uint8_t* out1, int end)
{
    const auto step = [&](const auto& lanes, int c) {
        CausalPairStep(lanes, carried + c, x0 + c, x1 + c, last + c, older + c, out0 + c, out1 + c);
    };
    ForBlocks(k, end, step, step);
}

void AnticausalBlocksPair(const CCoefficients<float>& k, float* carried, const uint8_t* x1, const uint8_t* x0,
    float* last, float* older, uint8_t* out0, uint8_t* out1, int end)
{
    const auto step = [&](const auto& lanes, int c) {
        AnticausalPairStep(lanes, carried + c, x1 + c, x0 + c, last + c, older + c, out0 + c, out1 + c);
    };
    ForBlocks(k, end, step, step);
}

int BandsPerGroup(int channels)
{
    return channels == 1 ? 8 : 2;
}

void SmoothBands(int channels, const CCoefficients<float>& k, uint8_t* const* rows, int bands, int width, float* xs,
    float* ys)
{
    const CLanes<CWide> lanes(k);
    __m256* x = reinterpret_cast<__m256*>(xs);
    __m256* y = reinterpret_cast<__m256*>(ys);
    if (channels == 1) {
        if (bands == 8) {
            SmoothBandPairs<1, 4>(lanes, rows, width, x, y);
        } else {
            SmoothBandPairs<1, 1>(lanes, rows, width, x, y);
        }
    } else {
        SmoothBandPairs<3, 1>(lanes, rows, width, x, y);
    }
}

} // namespace RecursiveGaussianAvx2
} // namespace Image
