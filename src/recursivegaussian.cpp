// Recursive Gaussian: a vertical causal pass (source into result), a vertical anticausal pass added
// into the stored bytes, and a horizontal pass in place. Each byte of a row is one column signal;
// the three channels of an RGB row are three signals along it.
#include "recursivegaussian.h"
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <utility>
#include "objectmodel.h"

namespace Image {

namespace {

template <class T> struct CCoefficients {
    T a0, a1, a2, a3, b1, b2, causalGain, anticausalGain;
};

CCoefficients<float> SingleCoefficients(const CRecursiveGaussian& g)
{
    return { g.A0f, g.A1f, g.A2f, g.A3f, g.B1f, g.B2f, g.CausalGainf, g.AnticausalGainf };
}

CCoefficients<double> DoubleCoefficients(const CRecursiveGaussian& g)
{
    return { g.A0, g.A1, g.A2, g.A3, g.B1, g.B2, g.CausalGain, g.AnticausalGain };
}

// Line-sized working storage from the framework allocator (16-byte aligned), freed on any exit.
template <class T> class CWorkBuffer {
public:
    explicit CWorkBuffer(size_t count) : data(static_cast<T*>(LObj::doAlloc(count * sizeof(T)))) {}
    ~CWorkBuffer() { LObj::doFree(data); }
    CWorkBuffer(const CWorkBuffer&) = delete;
    CWorkBuffer& operator=(const CWorkBuffer&) = delete;
    T* Get() const { return data; }

private:
    T* data;
};

struct CGrayRows {
    using Reader = IGrayImageReader;
    using Writer = IGrayImageWriter;
    static constexpr int Channels = 1;
    static constexpr int Colority = 1;
};

struct CRGBRows {
    using Reader = IRGBImageReader;
    using Writer = IRGBImageWriter;
    static constexpr int Channels = 3;
    static constexpr int Colority = 2;
};

template <class Reader> const uint8_t* SourceLine(Reader* reader, int y)
{
    return reinterpret_cast<const uint8_t*>(reader->GetLine(y));
}

template <class Writer> uint8_t* TargetLine(Writer* writer, int y)
{
    return reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
}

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
void InitStates(T gain, const uint8_t* x, float* first, float* second, int begin, int end)
{
    for (int c = begin; c < end; ++c) {
        first[c] = second[c] = static_cast<float>(gain * x[c]);
    }
}

// y = a0 x[n] + a1 x[n-1] - b1 y[n-1] - b2 y[n-2] in T, kept as float; older state overwritten.
template <class T>
void CausalColumns(const CCoefficients<T>& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
    float* yPrev2, uint8_t* out, int begin, int end)
{
    for (int c = begin; c < end; ++c) {
        const float y = static_cast<float>(((k.a0 * x[c] + k.a1 * xPrev[c]) - k.b1 * yPrev[c]) - k.b2 * yPrev2[c]);
        yPrev2[c] = y;
        out[c] = Truncated(y);
    }
}

template <class T>
void AnticausalColumns(const CCoefficients<T>& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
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

void CausalBlocks(const CVectorCoefficients& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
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

void AnticausalBlocks(const CVectorCoefficients& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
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
void CarryFloats(const uint8_t* x, float* carried, int end)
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
void CausalBlocksPair(const CVectorCoefficients& k, float* carried, const uint8_t* x0, const uint8_t* x1,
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
void AnticausalBlocksPair(const CVectorCoefficients& k, float* carried, const uint8_t* x1, const uint8_t* x0,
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

// ---- horizontal pass ----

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

// Forward transpose of four 16-byte rows: u[k] byte 4q + r = row r byte 4k + q. Applied twice it inverts itself.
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

// One pixel position of every chain (channel and band): the newest output replaces older, which
// thereby becomes the newest; the caller swaps the two arrays' roles for the next position.
template <int C, int K>
inline void CausalBandStep(const CVectorCoefficients& k, const __m128* xs, __m128* ys, int at, int atPrev,
    const __m128 (&newest)[C][K], __m128 (&older)[C][K])
{
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            const int v = ch * K + g;
            older[ch][g] = Recursion(k.a0, k.a1, xs[at + v], xs[atPrev + v], k, newest[ch][g], older[ch][g]);
            ys[at + v] = older[ch][g];
        }
    }
}

// The anticausal twin, from the inputs one and two positions on; stores the rounded sum with the causal value.
template <int C, int K>
inline void AnticausalBandStep(const CVectorCoefficients& k, const __m128* xs, __m128* ys, int at, int atNext,
    int atNext2, const __m128 (&newest)[C][K], __m128 (&older)[C][K])
{
    __m128i* out = reinterpret_cast<__m128i*>(ys);
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch) {
#pragma GCC unroll 4
        for (int g = 0; g < K; ++g) {
            const int v = ch * K + g;
            older[ch][g] = Recursion(k.a2, k.a3, xs[atNext + v], xs[atNext2 + v], k, newest[ch][g], older[ch][g]);
            out[at + v] = _mm_cvtps_epi32(_mm_add_ps(ys[at + v], older[ch][g]));
        }
    }
}

// K bands of four rows at once, one row per lane: single precision, round to nearest on store.
// The bands are independent; taking several together only hides the recursion's latency.
template <int C, int K>
void SmoothBands(const CVectorCoefficients& k, uint8_t* const* rows, int width, __m128* xs, __m128* ys)
{
    const int rowBytes = width * C;
    GatherBands<K>(rows, rowBytes, xs);

    // The two newest outputs of every chain stay in registers and trade places each step, so that
    // steps go in pairs; the inputs are read from xs.
    __m128 y1[C][K], y2[C][K];
    for (int ch = 0; ch < C; ++ch) {
        for (int g = 0; g < K; ++g) {
            y1[ch][g] = y2[ch][g] = _mm_mul_ps(k.causalGain, xs[ch * K + g]);
        }
    }
    constexpr int P = C * K; // vectors per pixel position
    CausalBandStep<C, K>(k, xs, ys, 0, 0, y1, y2); // the left edge repeats the first pixel
    int i = 1;
    for (; i + 1 < width; i += 2) {
        CausalBandStep<C, K>(k, xs, ys, i * P, (i - 1) * P, y2, y1);
        CausalBandStep<C, K>(k, xs, ys, (i + 1) * P, i * P, y1, y2);
    }
    if (i < width) {
        CausalBandStep<C, K>(k, xs, ys, i * P, (i - 1) * P, y2, y1);
    }

    const int last = (width - 1) * P;
    for (int ch = 0; ch < C; ++ch) {
        for (int g = 0; g < K; ++g) {
            y1[ch][g] = y2[ch][g] = _mm_mul_ps(k.anticausalGain, xs[last + ch * K + g]);
        }
    }
    // The right edge repeats the last pixel; width is at least 16 here.
    AnticausalBandStep<C, K>(k, xs, ys, last, last, last, y1, y2);
    AnticausalBandStep<C, K>(k, xs, ys, last - P, last, last, y2, y1);
    i = width - 3;
    for (; i >= 1; i -= 2) {
        AnticausalBandStep<C, K>(k, xs, ys, i * P, (i + 1) * P, (i + 2) * P, y1, y2);
        AnticausalBandStep<C, K>(k, xs, ys, (i - 1) * P, i * P, (i + 1) * P, y2, y1);
    }
    if (i == 0) {
        AnticausalBandStep<C, K>(k, xs, ys, 0, P, 2 * P, y1, y2);
    }
    const __m128i* out = reinterpret_cast<const __m128i*>(ys);

    ScatterBands<K>(out, rowBytes, rows);
}

template <class Rows, int K>
void SmoothBandGroup(const CVectorCoefficients& k, typename Rows::Writer* writer, int top, int width, __m128* xs,
    __m128* ys)
{
    uint8_t* rows[4 * K];
    for (int r = 0; r < 4 * K; ++r) {
        rows[r] = TargetLine(writer, top + r);
    }
    SmoothBands<Rows::Channels, K>(k, rows, width, xs, ys);
    for (int r = 0; r < 4 * K; ++r) {
        writer->ReleaseLine(top + r);
    }
}

// Bands taken together per group: enough independent chains to keep the arithmetic units busy.
template <int Channels> struct CBandGrouping {
    static constexpr int Bands = Channels == 1 ? 4 : 2;
};

// The horizontal pass, run on each row as soon as the vertical passes have finished it (bottom up):
// a band of four rows once its top row is done, a group of bands once its top band is.
template <class Rows> class CHorizontalPass {
public:
    static constexpr int C = Rows::Channels;
    static constexpr int K = CBandGrouping<C>::Bands;

    CHorizontalPass(const CRecursiveGaussian& g, typename Rows::Writer* writer, int width, int height) :
        writer(writer), width(width), vector(g.UseVectorPath != 0), dual(DoubleCoefficients(g)),
        lanes(SingleCoefficients(g)), bands(vector ? height / 4 : 0), groupedBands(bands / K * K),
        // Four floats (one vector) per byte position and band.
        bandFloats(vector ? static_cast<size_t>(width) * C * K * 4 : 0),
        bands2(vector ? 2 * bandFloats + SkewFloats : 0),
        causal(static_cast<size_t>(width) + 4)
    {
    }

    void RowDone(int y)
    {
        if (y >= 4 * bands) {
            SmoothRowScalar<C>(dual, TargetLine(writer, y), width, causal.Get());
            writer->ReleaseLine(y);
        } else if (y % 4 == 0) {
            const int band = y / 4;
            if (band >= groupedBands) {
                SmoothBandGroup<Rows, 1>(lanes, writer, y, width, Inputs(), Outputs());
            } else if (band % K == 0) {
                SmoothBandGroup<Rows, K>(lanes, writer, y, width, Inputs(), Outputs());
            }
        }
    }

private:
    typename Rows::Writer* writer;
    const int width;
    const bool vector;
    const CCoefficients<double> dual;
    const CVectorCoefficients lanes;
    const int bands;
    const int groupedBands;
    // Inputs and outputs of the bands in one block; the outputs start half a page off the inputs' page
    // offset, so that a store to one never looks like a load from the other to the memory unit.
    static constexpr size_t SkewFloats = 512;
    const size_t bandFloats;
    CWorkBuffer<float> bands2;
    __m128* Inputs() const { return reinterpret_cast<__m128*>(bands2.Get()); }
    __m128* Outputs() const { return reinterpret_cast<__m128*>(bands2.Get() + bandFloats + SkewFloats); }
    CWorkBuffer<float> causal;
};

// The source rows a vertical pass holds (at most three), each taken once.
template <class Reader> class CSourceRows {
public:
    explicit CSourceRows(Reader* reader) : reader(reader) {}

    const uint8_t* Get(int y)
    {
        for (int i = 0; i < count; ++i) {
            if (rows[i] == y) {
                return lines[i];
            }
        }
        rows[count] = y;
        lines[count] = SourceLine(reader, y);
        return lines[count++];
    }

    // Gives back every held row outside [low, high].
    void Keep(int low, int high)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (rows[i] < low || rows[i] > high) {
                reader->ReleaseLine(rows[i]);
            } else {
                rows[kept] = rows[i];
                lines[kept++] = lines[i];
            }
        }
        count = kept;
    }

private:
    Reader* reader;
    int rows[4];
    const uint8_t* lines[4];
    int count = 0;
};

// The two vertical passes, two rows at a time while two are left. Each row the anticausal pass
// finishes goes on to the horizontal pass.
template <class Rows>
void VerticalPasses(const CRecursiveGaussian& g, typename Rows::Reader* reader, typename Rows::Writer* writer,
    int rowBytes, int height, CHorizontalPass<Rows>& horizontal)
{
    const bool vector = g.UseVectorPath != 0;
    const int blocks = vector ? VectorBlockBytes(rowBytes) : 0;
    const CCoefficients<float> single = SingleCoefficients(g);
    const CCoefficients<double> dual = DoubleCoefficients(g);
    const CVectorCoefficients lanes(single);
    CSourceRows<typename Rows::Reader> source(reader);
    const int bottom = height - 1;

    // One row: the new state goes into older, and the two swap.
    const auto causalRow = [&](const uint8_t* x, const uint8_t* xPrev, float*& last, float*& older, uint8_t* out) {
        if (vector) {
            CausalBlocks(lanes, x, xPrev, last, older, out, blocks);
            CausalColumns(dual, x, xPrev, last, older, out, blocks, rowBytes);
        } else {
            CausalColumns(single, x, xPrev, last, older, out, 0, rowBytes);
        }
        std::swap(last, older);
    };
    const auto anticausalRow = [&](const uint8_t* x1, const uint8_t* x2, float*& last, float*& older, uint8_t* out) {
        if (vector) {
            AnticausalBlocks(lanes, x1, x2, last, older, out, blocks);
            AnticausalColumns(dual, x1, x2, last, older, out, blocks, rowBytes);
        } else {
            AnticausalColumns(single, x1, x2, last, older, out, 0, rowBytes);
        }
        std::swap(last, older);
    };

    {
        CWorkBuffer<float> bufferA(rowBytes + 4), bufferB(rowBytes + 4), carried(blocks + 4);
        float* last = bufferA.Get();
        float* older = bufferB.Get();
        CarryFloats(source.Get(0), carried.Get(), blocks);
        if (vector) {
            InitStates(dual.causalGain, source.Get(0), last, older, 0, rowBytes);
        } else {
            InitStates(single.causalGain, source.Get(0), last, older, 0, rowBytes);
        }
        for (int y = 0; y < height;) {
            const int count = y < bottom ? 2 : 1;
            const uint8_t* prev = source.Get(std::max(y - 1, 0));
            const uint8_t* cur = source.Get(y);
            uint8_t* out = TargetLine(writer, y);
            if (count == 2) {
                const uint8_t* next = source.Get(y + 1);
                uint8_t* out1 = TargetLine(writer, y + 1);
                if (vector) {
                    CausalBlocksPair(lanes, carried.Get(), cur, next, last, older, out, out1, blocks);
                }
                float* a = last;
                float* b = older;
                if (vector) {
                    CausalColumns(dual, cur, prev, a, b, out, blocks, rowBytes);
                    CausalColumns(dual, next, cur, b, a, out1, blocks, rowBytes);
                } else {
                    causalRow(cur, prev, last, older, out);
                    causalRow(next, cur, last, older, out1);
                }
                writer->ReleaseLine(y);
                writer->ReleaseLine(y + 1);
            } else {
                causalRow(cur, prev, last, older, out);
                writer->ReleaseLine(y);
            }
            y += count;
            source.Keep(y - 1, y - 1);
        }
        source.Keep(height, height);
    }

    CWorkBuffer<float> bufferA(rowBytes + 4), bufferB(rowBytes + 4), carried(blocks + 4);
    float* last = bufferA.Get();
    float* older = bufferB.Get();
    CarryFloats(source.Get(bottom), carried.Get(), blocks);
    if (vector) {
        InitStates(dual.anticausalGain, source.Get(bottom), last, older, 0, rowBytes);
    } else {
        InitStates(single.anticausalGain, source.Get(bottom), last, older, 0, rowBytes);
    }
    for (int y = bottom; y >= 0;) {
        const int count = y > 0 ? 2 : 1;
        const uint8_t* x2 = source.Get(std::min(y + 2, bottom));
        const uint8_t* x1 = source.Get(std::min(y + 1, bottom));
        uint8_t* out = TargetLine(writer, y);
        if (count == 2) {
            const uint8_t* x0 = source.Get(y);
            uint8_t* out1 = TargetLine(writer, y - 1);
            if (vector) {
                AnticausalBlocksPair(lanes, carried.Get(), x1, x0, last, older, out, out1, blocks);
                float* a = last;
                float* b = older;
                AnticausalColumns(dual, x1, x2, a, b, out, blocks, rowBytes);
                AnticausalColumns(dual, x0, x1, b, a, out1, blocks, rowBytes);
            } else {
                anticausalRow(x1, x2, last, older, out);
                anticausalRow(x0, x1, last, older, out1);
            }
            writer->ReleaseLine(y);
            writer->ReleaseLine(y - 1);
            horizontal.RowDone(y);
            horizontal.RowDone(y - 1);
        } else {
            anticausalRow(x1, x2, last, older, out);
            writer->ReleaseLine(y);
            horizontal.RowDone(y);
        }
        y -= count;
        // The next rows take source rows y + 1 and y + 2 again (clamped).
        source.Keep(std::min(y + 1, bottom), std::min(y + 2, bottom));
    }
    source.Keep(height, height);
}

template <class Rows>
void RunPasses(const CRecursiveGaussian& g, const IImage* source, IImage* target, int width, int height)
{
    if (source->GetColority() != Rows::Colority || target->GetColority() != Rows::Colority) {
        LObj::GenerateInternalError("recursivegaussian", 121);
    }
    if (g.UseVectorPath != 0 && (width < 16 || height < 4)) {
        LObj::GenerateInternalError("recursivegaussian", 124);
    }
    if (height == 0) {
        return;
    }
    LObj::CPtr<typename Rows::Writer> writer;
    GetImageWriter(target, writer);
    LObj::CPtr<typename Rows::Reader> reader;
    GetImageReader(source, reader);
    CHorizontalPass<Rows> horizontal(g, writer.Ptr(), width, height);
    VerticalPasses<Rows>(g, reader.Ptr(), writer.Ptr(), width * Rows::Channels, height, horizontal);
}

} // namespace

CRecursiveGaussian::CRecursiveGaussian(double sigma)
{
    const double s = sigma >= 0.1 ? sigma : 0.1; // also for a sigma that is not a number
    const double alpha = 1.695 / s;
    const double e1 = std::exp(-alpha);
    const double e2 = std::exp(-2.0 * alpha);
    const double k = (1.0 - e1) * (1.0 - e1) / (1.0 + 2.0 * alpha * e1 - e2);
    A0 = k;
    A1 = k * e1 * (alpha - 1.0);
    A2 = k * e1 * (alpha + 1.0);
    A3 = -k * e2;
    B1 = -2.0 * e1;
    B2 = e2;
    CausalGain = (A0 + A1) / (1.0 + B1 + B2);
    AnticausalGain = (A2 + A3) / (1.0 + B1 + B2);
    A0f = static_cast<float>(A0);
    A1f = static_cast<float>(A1);
    A2f = static_cast<float>(A2);
    A3f = static_cast<float>(A3);
    B1f = static_cast<float>(B1);
    B2f = static_cast<float>(B2);
    CausalGainf = static_cast<float>(CausalGain);
    AnticausalGainf = static_cast<float>(AnticausalGain);
    UseVectorPath = 1;
}

LObj::CPtr<IImage>& CRecursiveGaussian::Apply(LObj::CPtr<IImage>& result, const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("recursivegaussian", 66);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info == nullptr) {
        LObj::GenerateInternalError("recursivegaussian", 71);
    }
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    if (UseVectorPath == 0 || width < 16 || height < 4) {
        UseVectorPath = 0;
    }
    const int colority = image->GetColority();
    if (colority == 0) {
        LObj::GenerateInternalError("recursivegaussian", 80);
    } else if (colority != 1 && colority != 2) {
        LObj::GenerateInternalError("recursivegaussian", 85);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const int rowAlignment = UseVectorPath != 0 ? 16 : 4;
    LObj::CPtr<IImage> smoothed;
    if (colority == 1) {
        smoothed = services->CreateWritableGrayImage(info.Ptr(), rowAlignment);
        RunPasses<CGrayRows>(*this, image, smoothed.Ptr(), width, height);
    } else {
        smoothed = services->CreateWritableRGBImage(info.Ptr(), rowAlignment);
        RunPasses<CRGBRows>(*this, image, smoothed.Ptr(), width, height);
    }
    result = smoothed;
    return result;
}

} // namespace Image
