// The box filter's row kernels as templates over a vector width, instantiated by the SSE2 road
// (boxsmoothfilter.cpp) and the AVX2 road (boxsmoothfilteravx2.cpp) on their own types; nothing else with
// inline code is shared, as code built for AVX2 may not reach the baseline. V: Vector, Lanes (32-bit values
// a vector), Load, Store, Add, Sub, Divisor and Quotients ((s * multiplier) >> shift per lane), StoreBytes
// (four vectors of quotients below 256 as 4 · Lanes bytes) and PixelSums (below).
#pragma once
#include <cstdint>

namespace Image {
namespace BoxSmoothLanes {

// h[x·C + c] = the sum of v (or of its squares) over the window of half width r around x, channel c of a row
// of C interleaved channels, positions beyond the row repeating its first or last value; w > 2·r. Running
// sums, one dependency chain per channel; on a road that widens a pixel's bytes in one step
// (V::PixelSums), the three sums of an RGB pixel go along its middle stretch as the lanes of one vector.
template <class V, int C, bool Square> void RowSums(const uint8_t* v, int w, int r, uint32_t* h)
{
    const auto value = [v](int i) -> uint32_t {
        const uint32_t p = v[i];
        return Square ? p * p : p;
    };
    uint32_t s[C];
    for (int c = 0; c < C; ++c) {
        s[c] = (r + 1) * value(c);
        for (int x = 1; x <= r; ++x) {
            s[c] += value(x * C + c);
        }
        h[c] = s[c];
    }
    for (int x = 1; x <= r; ++x) {
        for (int c = 0; c < C; ++c) {
            s[c] += value((x + r) * C + c) - value(c);
            h[x * C + c] = s[c];
        }
    }
    int x = r + 1;
    if constexpr (C == 3 && !Square) {
        x = V::PixelSums(v, w, r, h, s);
    }
    // The rest of the middle stretch with the sums in registers.
    uint32_t s0 = s[0];
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    if constexpr (C == 3) {
        s1 = s[1];
        s2 = s[2];
    }
    for (; x < w - r; ++x) {
        const int in = (x + r) * C;
        const int out = (x - r - 1) * C;
        s0 += value(in) - value(out);
        h[x * C] = s0;
        if constexpr (C == 3) {
            s1 += value(in + 1) - value(out + 1);
            s2 += value(in + 2) - value(out + 2);
            h[x * C + 1] = s1;
            h[x * C + 2] = s2;
        }
    }
    s[0] = s0;
    if constexpr (C == 3) {
        s[1] = s1;
        s[2] = s2;
    }
    for (x = x > w - r ? x : w - r; x < w; ++x) {
        for (int c = 0; c < C; ++c) {
            s[c] += value((w - 1) * C + c) - value((x - r - 1) * C + c);
            h[x * C + c] = s[c];
        }
    }
}

// One output row of the box: c += incoming; out = c / area through the multiply and shift; c -= outgoing.
// Sums below 2^32.
template <class V>
void ColumnStep(uint32_t* c, const uint32_t* incoming, const uint32_t* outgoing, uint8_t* out, int n,
    uint64_t multiplier, int shift)
{
    const int L = V::Lanes;
    const typename V::Divisor divisor(multiplier, shift);
    int i = 0;
    for (; i + 4 * L <= n; i += 4 * L) {
        typename V::Vector q[4];
        for (int j = 0; j < 4; ++j) {
            const int at = i + j * L;
            const auto sum = V::Add(V::Load(c + at), V::Load(incoming + at));
            q[j] = V::Quotients(sum, divisor);
            V::Store(c + at, V::Sub(sum, V::Load(outgoing + at)));
        }
        V::StoreBytes(out + i, q);
    }
    for (; i < n; ++i) {
        const uint32_t sum = c[i] + incoming[i];
        out[i] = static_cast<uint8_t>((sum * multiplier) >> shift);
        c[i] = sum - outgoing[i];
    }
}

} // namespace BoxSmoothLanes
} // namespace Image
