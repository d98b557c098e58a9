// Sixteen pixels a step of the 2x enlargement: per byte k of the step, the new values at k's right and below
// are formed in 32-bit lanes from pairs of taps, rounded by (sum + 16384) >> 15 and clamped by the packs.
#include "scaling/stretchtwicelanes.h"
#include <emmintrin.h>
#include <cstring>

namespace Image {

namespace {

// The kernels' taps (stretchtwicefourierinterpolation.cpp): W along a side, T over the square, zero taps left out.
const int16_t W0 = -3393, W1 = 19777;
const int16_t T00 = -1697, T02 = -4096, T03 = 2399, T11 = 9889, T12 = 13985, T13 = -4096;
const int16_t T20 = -4096, T21 = 13985, T22 = 9889, T30 = 2399, T31 = -4096, T33 = -1697;

// The weights of a pair of taps, a's in the low half of each 32-bit lane.
inline __m128i Pair(int16_t a, int16_t b)
{
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(a) | static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// Sixteen bytes from p as two vectors of eight 16-bit values.
struct CWide {
    __m128i Low, High;
    explicit CWide(const uint8_t* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        Low = _mm_unpacklo_epi8(v, _mm_setzero_si128());
        High = _mm_unpackhi_epi8(v, _mm_setzero_si128());
    }
};

// a·wa + b·wb for the eight values of one half, as 32-bit sums of its low and high four.
struct CSums {
    __m128i Low = _mm_setzero_si128(), High = _mm_setzero_si128();
    void Add(__m128i a, __m128i b, __m128i weights)
    {
        Low = _mm_add_epi32(Low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
        High = _mm_add_epi32(High, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
    }
    __m128i Rounded() const
    {
        const __m128i half = _mm_set1_epi32(16384);
        return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(Low, half), 15), _mm_srai_epi32(_mm_add_epi32(High, half), 15));
    }
};

// The result pixels: pixel x's own value and its new right neighbour, channels interleaved.
void Interleave(const uint8_t* own, const uint8_t* right, uint8_t* out, int channels)
{
    if (channels == 1) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(a, b));
        return;
    }
    for (int i = 0; i < 16; ++i) {
        std::memcpy(out + 6 * i, own + 3 * i, 3);
        std::memcpy(out + 6 * i + 3, right + 3 * i, 3);
    }
}

} // namespace

int StretchTwiceEvenLanes(const uint8_t* r, int inner, uint8_t* out, int channels)
{
    const int c = channels;
    const __m128i w01 = Pair(W0, W1), w10 = Pair(W1, W0);
    int x = 1;
    for (; x + 16 <= inner; x += 16) {
        alignas(16) uint8_t right[48];
        for (int part = 0; part < c; ++part) {
            const int k = x * c + 16 * part;
            const CWide before(r + k - c), at(r + k), after(r + k + c), beyond(r + k + 2 * c);
            CSums low, high;
            low.Add(before.Low, at.Low, w01);
            low.Add(after.Low, beyond.Low, w10);
            high.Add(before.High, at.High, w01);
            high.Add(after.High, beyond.High, w10);
            _mm_store_si128(reinterpret_cast<__m128i*>(right + 16 * part), _mm_packus_epi16(low.Rounded(), high.Rounded()));
        }
        Interleave(r + x * c, right, out + 2 * x * c, c);
    }
    return x;
}

int StretchTwiceOddLanes(const uint8_t* const rows[4], int inner, uint8_t* out, int channels)
{
    const int c = channels;
    const __m128i w01 = Pair(W0, W1), w10 = Pair(W1, W0);
    const __m128i t0002 = Pair(T00, T02), t0311 = Pair(T03, T11), t1213 = Pair(T12, T13);
    const __m128i t2021 = Pair(T20, T21), t2230 = Pair(T22, T30), t3133 = Pair(T31, T33);
    const uint8_t *a = rows[0], *b = rows[1], *cc = rows[2], *d = rows[3];
    int x = 1;
    for (; x + 16 <= inner; x += 16) {
        alignas(16) uint8_t below[48], diagonal[48];
        for (int part = 0; part < c; ++part) {
            const int k = x * c + 16 * part;
            const CWide a0(a + k), b0(b + k), c0(cc + k), d0(d + k);
            const CWide aL(a + k - c), aR(a + k + c), aRR(a + k + 2 * c), bR(b + k + c), bRR(b + k + 2 * c);
            const CWide cL(cc + k - c), cR(cc + k + c), dL(d + k - c), dRR(d + k + 2 * c);
            __m128i halves[2][2];
            for (int h = 0; h < 2; ++h) {
                const auto pick = [h](const CWide& v) { return h == 0 ? v.Low : v.High; };
                CSums down, square;
                down.Add(pick(a0), pick(b0), w01);
                down.Add(pick(c0), pick(d0), w10);
                square.Add(pick(aL), pick(aR), t0002);
                square.Add(pick(aRR), pick(b0), t0311);
                square.Add(pick(bR), pick(bRR), t1213);
                square.Add(pick(cL), pick(c0), t2021);
                square.Add(pick(cR), pick(dL), t2230);
                square.Add(pick(d0), pick(dRR), t3133);
                halves[0][h] = down.Rounded();
                halves[1][h] = square.Rounded();
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(below + 16 * part), _mm_packus_epi16(halves[0][0], halves[0][1]));
            _mm_store_si128(reinterpret_cast<__m128i*>(diagonal + 16 * part), _mm_packus_epi16(halves[1][0], halves[1][1]));
        }
        Interleave(below, diagonal, out + 2 * x * c, c);
    }
    return x;
}

} // namespace Image
