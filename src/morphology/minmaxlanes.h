// The min-max filter's row kernels as templates over a vector width (V: Lanes, Load, Store, Of), instantiated
// by the SSE2 road (minmaxfilter.cpp) and the AVX2 road (minmaxfilteravx2.cpp) on their own types. No inline
// code from elsewhere: nothing compiled with -mavx2 may be shared with the baseline.
#pragma once
#include <cstddef>
#include <cstdint>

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

// target[x] = extremum of sources[0][x] ... sources[count - 1][x], count >= 2, target none of the sources.
// The last step overlaps the one before it where the width is not a multiple of the lanes.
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

} // namespace MinMaxLanes
} // namespace Image
