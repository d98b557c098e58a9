// Eight rows in lanes. A value v of the recursions is split as h * 2048 + l (h = v >> 11, 0 <= l < 2048),
// so that (b1 * v1 + b2 * v2) >> 11 = (b1 * h1 + b2 * h2) + ((b1 * l1 + b2 * l2) >> 11) exactly, each
// bracket one multiply-add of 16-bit pairs. Exact while every h fits 16 bits, which each call checks.
#include "integergausslanes.h"
#include <emmintrin.h>
#include "gausssmoothingintegercalculationstransformer.h"

namespace Image {

namespace {

inline bool Fits16(int32_t v) { return v >= -32768 && v <= 32767; }

// Two 16-bit values as one lane pair: low half first, high half second.
inline __m128i Pair(int32_t first, int32_t second)
{
    return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(second) << 16) | (static_cast<uint32_t>(first) & 0xFFFFu)));
}

// 8 x 8 bytes: eight rows of eight bytes in, as four registers of two columns (or rows) each.
inline void Transpose8x8(const __m128i in[8], __m128i out[4])
{
    const __m128i t0 = _mm_unpacklo_epi8(in[0], in[1]);
    const __m128i t1 = _mm_unpacklo_epi8(in[2], in[3]);
    const __m128i t2 = _mm_unpacklo_epi8(in[4], in[5]);
    const __m128i t3 = _mm_unpacklo_epi8(in[6], in[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1);
    const __m128i u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3);
    const __m128i u3 = _mm_unpackhi_epi16(t2, t3);
    out[0] = _mm_unpacklo_epi32(u0, u2);
    out[1] = _mm_unpackhi_epi32(u0, u2);
    out[2] = _mm_unpacklo_epi32(u1, u3);
    out[3] = _mm_unpackhi_epi32(u1, u3);
}

// Byte j of row r goes to columns[8 * j + r].
void RowsToColumns(uint8_t* const rows[8], int bytes, uint8_t* columns)
{
    int j = 0;
    for (; j + 8 <= bytes; j += 8) {
        __m128i in[8], out[4];
        for (int r = 0; r < 8; ++r) {
            in[r] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r] + j));
        }
        Transpose8x8(in, out);
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + 8 * j + 16 * k), out[k]);
        }
    }
    for (; j < bytes; ++j) {
        for (int r = 0; r < 8; ++r) {
            columns[8 * j + r] = rows[r][j];
        }
    }
}

void ColumnsToRows(const uint8_t* columns, int bytes, uint8_t* const rows[8])
{
    int j = 0;
    for (; j + 8 <= bytes; j += 8) {
        __m128i in[8], out[4];
        for (int c = 0; c < 8; ++c) {
            in[c] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns + 8 * (j + c)));
        }
        Transpose8x8(in, out);
        for (int k = 0; k < 4; ++k) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2 * k] + j), out[k]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2 * k + 1] + j), _mm_srli_si128(out[k], 8));
        }
    }
    for (; j < bytes; ++j) {
        for (int r = 0; r < 8; ++r) {
            rows[r][j] = columns[8 * j + r];
        }
    }
}

// The state of one recursion over eight lanes (two registers of four): the pairs of the two previous
// values' high and low parts, and the input pair's older byte column.
struct CLaneState {
    __m128i high[2];
    __m128i low[2];
    __m128i older;
};

inline void StartState(CLaneState& s, __m128i x, int32_t gain, __m128i& range)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i wide[2] = { _mm_unpacklo_epi16(_mm_unpacklo_epi8(x, z), z), _mm_unpackhi_epi16(_mm_unpacklo_epi8(x, z), z) };
    const __m128i g = Pair(gain, 0);
    for (int h = 0; h < 2; ++h) {
        // gain * x as one multiply-add of (x, 0) with (gain, 0).
        const __m128i v = _mm_madd_epi16(wide[h], g);
        const __m128i hi = _mm_srai_epi32(v, 11);
        const __m128i lo = _mm_and_si128(v, _mm_set1_epi32(2047));
        range = _mm_or_si128(range, _mm_add_epi32(hi, _mm_set1_epi32(0x8000)));
        s.high[h] = _mm_or_si128(_mm_and_si128(hi, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
        s.low[h] = _mm_or_si128(lo, _mm_slli_epi32(lo, 16));
    }
}

// One step: v = (x, older) . forward - ((high . back) + ((low . back) >> 11)) in each lane.
inline void Step(CLaneState& s, __m128i x, __m128i older, __m128i forward, __m128i back, __m128i v[2],
    __m128i& range)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi8(x, older);
    const __m128i inputs[2] = { _mm_unpacklo_epi8(pairs, z), _mm_unpackhi_epi8(pairs, z) };
    for (int h = 0; h < 2; ++h) {
        const __m128i feedback = _mm_add_epi32(_mm_madd_epi16(s.high[h], back),
            _mm_srai_epi32(_mm_madd_epi16(s.low[h], back), 11));
        v[h] = _mm_sub_epi32(_mm_madd_epi16(inputs[h], forward), feedback);
        const __m128i hi = _mm_srai_epi32(v[h], 11);
        range = _mm_or_si128(range, _mm_add_epi32(hi, _mm_set1_epi32(0x8000)));
        s.high[h] = _mm_or_si128(_mm_and_si128(hi, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(s.high[h], 16));
        s.low[h] = _mm_or_si128(_mm_and_si128(v[h], _mm_set1_epi32(2047)), _mm_slli_epi32(s.low[h], 16));
    }
}

inline __m128i Column(const uint8_t* columns, int j)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns + 8 * j));
}

} // namespace

bool FitsIntegerGaussLanes(const CIntegerGaussCoefficients& k)
{
    return Fits16(k.A0) && Fits16(k.A1) && Fits16(k.A2) && Fits16(k.A3) && Fits16(k.B1) && Fits16(k.B2)
        && Fits16(k.C1) && Fits16(k.C2);
}

template <int C>
bool SmoothIntegerRowsInLanes(const CIntegerGaussCoefficients& k, uint8_t* const rows[8], int width, void* work)
{
    const int bytes = C * width;
    __m128i* causal = static_cast<__m128i*>(work);
    uint8_t* columns = reinterpret_cast<uint8_t*>(causal + 2 * static_cast<size_t>(bytes));
    RowsToColumns(rows, bytes, columns);
    const __m128i forward = Pair(k.A0, k.A1);
    const __m128i backward = Pair(k.A2, k.A3);
    const __m128i back = Pair(k.B1, k.B2);
    __m128i range = _mm_setzero_si128();
    // Causal, the channels side by side: x[-1] = x[0], both earlier outputs c1 * x[0].
    CLaneState s[C];
    for (int c = 0; c < C; ++c) {
        s[c].older = Column(columns, c);
        StartState(s[c], s[c].older, k.C1, range);
    }
    for (int i = 0; i < width; ++i) {
        for (int c = 0; c < C; ++c) {
            const int j = C * i + c;
            const __m128i x = Column(columns, j);
            Step(s[c], x, s[c].older, forward, back, causal + 2 * j, range);
            s[c].older = x;
        }
    }
    // Anticausal: x[w] = x[w + 1] = x[w - 1], both later outputs c2 * x[w - 1]; each result goes over
    // its input column, which the state has kept.
    __m128i next[C];
    for (int c = 0; c < C; ++c) {
        next[c] = s[c].older = Column(columns, C * (width - 1) + c);
        StartState(s[c], next[c], k.C2, range);
    }
    for (int i = width - 1; i >= 0; --i) {
        for (int c = 0; c < C; ++c) {
            const int j = C * i + c;
            const __m128i x = Column(columns, j);
            __m128i z[2];
            Step(s[c], next[c], s[c].older, backward, back, z, range);
            s[c].older = next[c];
            next[c] = x;
            const __m128i sum0 = _mm_srai_epi32(_mm_add_epi32(causal[2 * j], z[0]), 11);
            const __m128i sum1 = _mm_srai_epi32(_mm_add_epi32(causal[2 * j + 1], z[1]), 11);
            // Saturating packs clamp to 0 .. 255.
            const __m128i out = _mm_packus_epi16(_mm_packs_epi32(sum0, sum1), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(columns + 8 * j), out);
        }
    }
    // Every h + 2^15 within 16 bits: no bit above them in any lane.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(range, 16), _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    ColumnsToRows(columns, bytes, rows);
    return true;
}

template bool SmoothIntegerRowsInLanes<1>(const CIntegerGaussCoefficients&, uint8_t* const[8], int, void*);
template bool SmoothIntegerRowsInLanes<3>(const CIntegerGaussCoefficients&, uint8_t* const[8], int, void*);

} // namespace Image
