// The min-max filter's row kernels as templates over a vector width (V: Lanes, Load, Store, Of), instantiated
// by the SSE2 road (minmaxfilter.cpp) and the AVX2 road (minmaxfilteravx2.cpp) on their own types. No inline
// code from elsewhere: nothing compiled with -mavx2 may be shared with the baseline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Image {
namespace MinMaxLanes {

// Bytes of work a line of n pixels needs at radius r (r < n): the padded line and the vector steps beyond it.
inline size_t WorkBytes(int n, int r)
{
    return static_cast<size_t>(n) + 4 * static_cast<size_t>(r) + 64;
}

// work[x] = extremum of work[x ... x + span - 1] for x < end (rounded up to the lanes), in place: each step
// loads before it stores, and loads only at or after its own bytes. Quadrupling spans, then two overlapping
// windows: about log4(2r + 1) sweeps of the line in cache, three comparisons a byte each.
template <class V> void WindowExtrema(uint8_t* work, int end, int span)
{
    const int L = V::Lanes;
    if (span <= 5) { // the window's bytes straight from shifted loads
        for (int x = 0; x < end; x += L) {
            auto e = V::Of(V::Load(work + x), V::Load(work + x + 1));
            for (int k = 2; k < span; ++k) {
                e = V::Of(e, V::Load(work + x + k));
            }
            V::Store(work + x, e);
        }
        return;
    }
    int s = 1;
    // work[x] covers s bytes; each sweep quadruples it (or doubles it last), reaching as far as the last
    // window needs.
    for (; 4 * s <= span; s *= 4) {
        const int reach = end + span - 4 * s;
        for (int x = 0; x < reach; x += L) {
            const auto a = V::Of(V::Load(work + x), V::Load(work + x + s));
            const auto b = V::Of(V::Load(work + x + 2 * s), V::Load(work + x + 3 * s));
            V::Store(work + x, V::Of(a, b));
        }
    }
    if (2 * s <= span) {
        const int reach = end + span - 2 * s;
        for (int x = 0; x < reach; x += L) {
            V::Store(work + x, V::Of(V::Load(work + x), V::Load(work + x + s)));
        }
        s *= 2;
    }
    if (s < span) {
        const int d = span - s;
        for (int x = 0; x < end; x += L) {
            V::Store(work + x, V::Of(V::Load(work + x), V::Load(work + x + d)));
        }
    }
}

// target[x] = extremum of sources[0][x] ... sources[count - 1][x], count >= 2. The last step overlaps the one
// before it where the width is not a multiple of the lanes: the target may be a source, as an extremum taken
// twice is the same.
template <class V> void CombineRows(uint8_t* target, const uint8_t* const* sources, int count, int width)
{
    const int L = V::Lanes;
    const auto step = [&](int x) {
        auto e = V::Of(V::Load(sources[0] + x), V::Load(sources[1] + x));
        for (int k = 2; k < count; ++k) {
            e = V::Of(e, V::Load(sources[k] + x));
        }
        V::Store(target + x, e);
    };
    if (width < L) {
        for (int x = 0; x < width; ++x) {
            uint8_t e = V::Of(sources[0][x], sources[1][x]);
            for (int k = 2; k < count; ++k) {
                e = V::Of(e, sources[k][x]);
            }
            target[x] = e;
        }
        return;
    }
    int x = 0;
    for (; x + L <= width; x += L) {
        step(x);
    }
    if (x < width) {
        step(width - L);
    }
}

// One row of a block of the column pass: forward = extremum(forward, row), target = extremum(backward,
// forward), then backward = row (the slot passes to the next block). Backward, forward and row are padded to
// whole vectors; the target is written to its width only.
template <class V> void BlockStep(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width)
{
    const int L = V::Lanes;
    for (int x = 0; x < width; x += L) {
        const auto w = V::Load(row + x);
        const auto g = V::Of(V::Load(forward + x), w);
        const auto t = V::Of(V::Load(backward + x), g);
        V::Store(forward + x, g);
        V::Store(backward + x, w);
        if (x + L <= width) {
            V::Store(target + x, t);
        } else {
            uint8_t rest[L];
            V::Store(rest, t);
            std::memcpy(target + x, rest, width - x);
        }
    }
}

// out[x] = 255 - (minuend[x] - subtrahend[x]) modulo 256; out may be either input.
template <class V> void InvertedDifference(uint8_t* out, const uint8_t* minuend, const uint8_t* subtrahend, int width)
{
    const int L = V::Lanes;
    int x = 0;
    for (; x + L <= width; x += L) {
        V::Store(out + x, V::InvertedDifference(V::Load(minuend + x), V::Load(subtrahend + x)));
    }
    for (; x < width; ++x) {
        out[x] = static_cast<uint8_t>(subtrahend[x] + 255 - minuend[x]);
    }
}

} // namespace MinMaxLanes
} // namespace Image
