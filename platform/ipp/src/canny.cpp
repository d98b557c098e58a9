// Canny edges from 16-bit derivatives: non-maximum suppression along the gradient, then 8-connected
// hysteresis from the strong survivors, iterative over an explicit stack held in the caller's buffer.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include "stubstate.h"

using namespace IppStub;

namespace {

// A strong survivor (above the high threshold) is a seed of the hysteresis; both kinds of survivor have bit 0.
enum TState : uint8_t { S_Suppressed = 0, S_Survivor = 1, S_Edge = 2, S_Strong = 3 };

// An int32 magnitude, an int32 stack entry and a state byte per pixel, and slack for alignment (the
// magnitudes are kept for three rows only, the stack as deep as an edge goes).
int64_t CannyBufferBytes(IppiSize roi)
{
    return 9 * static_cast<int64_t>(roi.width) * roi.height + 64;
}

inline const Ipp16s* Row(const Ipp16s* base, int step, int y)
{
    return reinterpret_cast<const Ipp16s*>(reinterpret_cast<const Ipp8u*>(base) + static_cast<ptrdiff_t>(y) * step);
}

// |dx| + |dy| of one row.
void MagnitudeRow(const Ipp16s* gx, const Ipp16s* gy, int width, int32_t* m)
{
    for (int x = 0; x < width; x++) {
        m[x] = std::abs(static_cast<int32_t>(gx[x])) + std::abs(static_cast<int32_t>(gy[x]));
    }
}

// The suppression direction: 0 along the row, 1 along the column, 2 the falling and 3 the rising diagonal.
// |dy| <= tan(22.5°)|dx| and |dy| >= tan(67.5°)|dx| in integers: (|dy| + |dx|)² <= 2|dx|² and
// (|dy| - |dx|)² >= 2|dx|² with |dy| >= |dx|. Equality cannot happen for integers (sqrt 2 is irrational)
// and the doubles' rounding lies far inside the gap, so these are the comparisons with the two tangents.
inline int Direction(int ix, int iy)
{
    const int64_t ax = std::abs(ix);
    const int64_t ay = std::abs(iy);
    const bool row = (ay + ax) * (ay + ax) <= 2 * ax * ax;
    const bool column = ay >= ax && (ay - ax) * (ay - ax) >= 2 * ax * ax;
    const int diagonal = (ix > 0) == (iy > 0) ? 2 : 3;
    // Selections rather than branches: the directions of a page follow no pattern.
    return row ? 0 : (column ? 1 : diagonal);
}

// Neighbour A of each direction as (x, y) offsets; B is the opposite one.
const int kOffsetX[4] = { -1, 0, -1, 1 };
const int kOffsetY[4] = { 0, -1, -1, -1 };

// m > low for an integer m, with low a finite float >= 0.
inline int32_t IntegerBelow(double low)
{
    return low >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(std::floor(low));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

inline __m128i Load32(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// |dy| <= t |dx| for four lanes, in doubles as the tangents are given.
inline __m128i AtMost(__m128i ay, __m128i ax, double t)
{
    const __m128d k = _mm_set1_pd(t);
    const __m128d low = _mm_cmple_pd(_mm_cvtepi32_pd(ay), _mm_mul_pd(k, _mm_cvtepi32_pd(ax)));
    const __m128d high = _mm_cmple_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(ay, 0xEE)),
        _mm_mul_pd(k, _mm_cvtepi32_pd(_mm_shuffle_epi32(ax, 0xEE))));
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m128i AtLeast(__m128i ay, __m128i ax, double t)
{
    const __m128d k = _mm_set1_pd(t);
    const __m128d low = _mm_cmpge_pd(_mm_cvtepi32_pd(ay), _mm_mul_pd(k, _mm_cvtepi32_pd(ax)));
    const __m128d high = _mm_cmpge_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(ay, 0xEE)),
        _mm_mul_pd(k, _mm_cvtepi32_pd(_mm_shuffle_epi32(ax, 0xEE))));
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m128i Widen(const Ipp16s* p)
{
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}

inline __m128i Absolute(__m128i v)
{
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

// Four pixels of an inner row from x (1 <= x, x + 4 < w): the scalar rule with every direction's
// neighbours loaded and the right ones selected.
inline void SuppressFour(const Ipp16s* gx, const Ipp16s* gy, const int32_t* up, const int32_t* m,
    const int32_t* down, int x, __m128i low, __m128i high, uint8_t* s)
{
    const __m128i ix = Widen(gx + x);
    const __m128i iy = Widen(gy + x);
    const __m128i ax = Absolute(ix);
    const __m128i ay = Absolute(iy);
    const __m128i row = AtMost(ay, ax, 0.41421356237309503);
    const __m128i column = AtLeast(ay, ax, 2.414213562373095);
    const __m128i zero = _mm_setzero_si128();
    const __m128i same = _mm_cmpeq_epi32(_mm_cmpgt_epi32(ix, zero), _mm_cmpgt_epi32(iy, zero));
    const __m128i a = Select(row, Load32(m + x - 1),
        Select(column, Load32(up + x), Select(same, Load32(up + x - 1), Load32(up + x + 1))));
    const __m128i b = Select(row, Load32(m + x + 1),
        Select(column, Load32(down + x), Select(same, Load32(down + x + 1), Load32(down + x - 1))));
    const __m128i v = Load32(m + x);
    const __m128i keep = _mm_andnot_si128(_mm_cmpgt_epi32(b, v), _mm_and_si128(_mm_cmpgt_epi32(v, low), _mm_cmpgt_epi32(v, a)));
    // 1 for a survivor, 3 for a strong one.
    const __m128i kind = _mm_and_si128(keep, _mm_sub_epi32(_mm_set1_epi32(1), _mm_add_epi32(_mm_cmpgt_epi32(v, high), _mm_cmpgt_epi32(v, high))));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(kind, kind), zero);
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(s + x, &four, 4);
}

// Magnitudes are made a row ahead into a ring of min(3, h) rows (rows y - 1, y and y + 1), so that the
// suppression touches no per-pixel magnitude memory.
void Suppress(const Ipp16s* dx, int dxStep, const Ipp16s* dy, int dyStep, IppiSize roi, double low, double high,
    int32_t* ring, uint8_t* state)
{
    const int w = roi.width;
    const int h = roi.height;
    const int held = h < 3 ? h : 3;
    const int32_t floorLow = IntegerBelow(low);
    const int32_t floorHigh = IntegerBelow(high);
    const auto kind = [floorHigh](int32_t v) { return v > floorHigh ? S_Strong : S_Survivor; };
    const auto magnitudes = [&](int y) { return ring + static_cast<ptrdiff_t>(y % held) * w; };
    // Neighbours outside the image count as 0.
    auto at = [&](int x, int y) -> int32_t { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : magnitudes(y)[x]; };
    // Strict on one side only, so that one pixel of a plateau pair survives.
    const auto border = [&](const Ipp16s* gx, const Ipp16s* gy, const int32_t* m, uint8_t* s, int x, int y) {
        const int d = Direction(gx[x], gy[x]);
        const int32_t a = at(x + kOffsetX[d], y + kOffsetY[d]);
        const int32_t b = at(x - kOffsetX[d], y - kOffsetY[d]);
        s[x] = m[x] > floorLow && m[x] > a && m[x] >= b ? kind(m[x]) : S_Suppressed;
    };
    int made = 0;
    for (int y = 0; y < h; y++) {
        for (; made <= y + 1 && made < h; made++) {
            MagnitudeRow(Row(dx, dxStep, made), Row(dy, dyStep, made), w, magnitudes(made));
        }
        const Ipp16s* gx = Row(dx, dxStep, y);
        const Ipp16s* gy = Row(dy, dyStep, y);
        const int32_t* m = magnitudes(y);
        uint8_t* s = state + static_cast<ptrdiff_t>(y) * w;
        if (y == 0 || y == h - 1 || w < 3) {
            for (int x = 0; x < w; x++) {
                border(gx, gy, m, s, x, y);
            }
            continue;
        }
        const int32_t* up = magnitudes(y - 1);
        const int32_t* down = magnitudes(y + 1);
        border(gx, gy, m, s, 0, y);
        // Every pixel is decided without a branch; most of a page's directions and magnitudes are noise.
        const __m128i lowLanes = _mm_set1_epi32(floorLow);
        const __m128i highLanes = _mm_set1_epi32(floorHigh);
        int x = 1;
        for (; x + 4 < w; x += 4) {
            SuppressFour(gx, gy, up, m, down, x, lowLanes, highLanes, s);
        }
        const int32_t* before[4] = { m, up, up, up };
        const int32_t* after[4] = { m, down, down, down };
        for (; x < w - 1; x++) {
            const int d = Direction(gx[x], gy[x]);
            const int32_t v = m[x];
            const int32_t a = before[d][x + kOffsetX[d]];
            const int32_t b = after[d][x - kOffsetX[d]];
            s[x] = (v > floorLow) & (v > a) & (v >= b) ? kind(v) : S_Suppressed;
        }
        border(gx, gy, m, s, w - 1, y);
    }
}

// Marks and pushes a survivor.
inline void Grow(uint8_t* state, int32_t* stack, int& top, int32_t n)
{
    if ((state[n] & 1) != 0) {
        state[n] = S_Edge;
        stack[top++] = n;
    }
}

// Edges grow 8-connected from every strong survivor through survivors; the set does not depend on the order.
void Hysteresis(IppiSize roi, uint8_t* state, int32_t* stack)
{
    const int w = roi.width;
    const int h = roi.height;
    const double perRow = 1.0 / w;
    const int64_t count = static_cast<int64_t>(w) * h;
    const auto grow = [&](int64_t seed) {
        // A pixel is marked when pushed, so the stack never holds more than every pixel once.
        int top = 0;
        state[seed] = S_Edge;
        stack[top++] = static_cast<int32_t>(seed);
        while (top > 0) {
            const int32_t p = stack[--top];
            // The row by a multiplication, corrected by one where it rounds across a row end.
            int py = static_cast<int>(p * perRow);
            if (static_cast<int64_t>(py) * w > p) {
                py--;
            } else if (static_cast<int64_t>(py + 1) * w <= p) {
                py++;
            }
            const int px = p - py * w;
            if (px > 0 && px < w - 1 && py > 0 && py < h - 1) {
                Grow(state, stack, top, p - w - 1);
                Grow(state, stack, top, p - w);
                Grow(state, stack, top, p - w + 1);
                Grow(state, stack, top, p - 1);
                Grow(state, stack, top, p + 1);
                Grow(state, stack, top, p + w - 1);
                Grow(state, stack, top, p + w);
                Grow(state, stack, top, p + w + 1);
                continue;
            }
            for (int ny = py - 1; ny <= py + 1; ny++) {
                if (ny < 0 || ny >= h) {
                    continue;
                }
                for (int nx = px - 1; nx <= px + 1; nx++) {
                    if (nx >= 0 && nx < w) {
                        Grow(state, stack, top, ny * w + nx);
                    }
                }
            }
        }
    };
    // Seeds are found sixteen states a step; one grown from an earlier seed is an edge already.
    int64_t block = 0;
    for (; block + 16 <= count; block += 16) {
        const __m128i states = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + block));
        for (int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(states, _mm_set1_epi8(S_Strong))); bits != 0; bits &= bits - 1) {
            const int64_t seed = block + __builtin_ctz(static_cast<unsigned>(bits));
            if (state[seed] == S_Strong) {
                grow(seed);
            }
        }
    }
    for (; block < count; block++) {
        if (state[block] == S_Strong) {
            grow(block);
        }
    }
}

} // namespace

extern "C" {

IppStatus ippiCannyGetSize(IppiSize roi, int* size)
{
    IppStatus forced = Enter(F_CannyGetSize);
    if (forced < 0) {
        return forced;
    }
    if (size == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0) {
        return ippStsSizeErr;
    }
    const int64_t bytes = CannyBufferBytes(roi);
    if (bytes > INT_MAX) {
        return ippStsSizeErr;
    }
    *size = static_cast<int>(bytes);
    return forced;
}

IppStatus ippiCanny_16s8u_C1R(Ipp16s* dx, int dxStep, Ipp16s* dy, int dyStep, Ipp8u* edges, int edgeStep,
    IppiSize roi, Ipp32f low, Ipp32f high, Ipp8u* buffer)
{
    IppStatus forced = Enter(F_Canny);
    if (forced < 0) {
        return forced;
    }
    if (dx == nullptr || dy == nullptr || edges == nullptr || buffer == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0 || CannyBufferBytes(roi) > INT_MAX) {
        return ippStsSizeErr;
    }
    if (dxStep / 2 < roi.width || dxStep % 2 != 0 || dyStep / 2 < roi.width || dyStep % 2 != 0
        || edgeStep < roi.width) {
        return ippStsStepErr;
    }
    if (!(low >= 0.0f) || !(low <= high)) {
        return ippStsBadArgErr;
    }
    const size_t pixels = static_cast<size_t>(roi.width) * roi.height;
    uint8_t* base = buffer + ((4 - reinterpret_cast<uintptr_t>(buffer) % 4) % 4);
    // The magnitudes' part of the buffer holds only a ring of rows.
    int32_t* ring = reinterpret_cast<int32_t*>(base);
    int32_t* stack = ring + pixels;
    uint8_t* state = reinterpret_cast<uint8_t*>(stack + pixels);

    Suppress(dx, dxStep, dy, dyStep, roi, low, high, ring, state);
    Hysteresis(roi, state, stack);
    for (int y = 0; y < roi.height; y++) {
        Ipp8u* e = edges + static_cast<ptrdiff_t>(y) * edgeStep;
        const uint8_t* s = state + static_cast<ptrdiff_t>(y) * roi.width;
        for (int x = 0; x < roi.width; x++) {
            e[x] = s[x] == S_Edge ? 255 : 0;
        }
    }
    return forced;
}

} // extern "C"
