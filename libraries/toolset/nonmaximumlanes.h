// The block maxima's row kernels as templates over a vector width (V: Lanes, Load, Store, Zero, Max, AtLeast,
// Above, AndMask, Mask), instantiated by the SSE2 road (nonmaximumsuppression.cpp) and the AVX2 road
// (nonmaximumsuppressionavx2.cpp) on their own types. No inline code from elsewhere: nothing compiled with
// -mavx2 may be shared with the baseline.
#pragma once
#include <cstdint>
#include <cstring>

namespace Image {

namespace NonMaximumLanes {

// levels[k][z] = max(levels[k - 1][z], levels[k - 1][z + 2^(k - 1)]) for k = 1 ... count - 1, then
// levels[count][z] = max(levels[count - 1][z], levels[count - 1][z + last]), for z below n minus the offset
// (rounded up to the lanes: the arrays hold n bytes and the lanes beyond).
template <class V> void BuildLevels(uint8_t* const* levels, int count, int last, int n)
{
    for (int k = 1; k <= count; ++k) {
        const int offset = k < count ? 1 << (k - 1) : last;
        const uint8_t* from = levels[k - 1];
        uint8_t* to = levels[k];
        for (int z = 0; z < n - offset; z += V::Lanes) {
            V::Store(to + z, V::Max(V::Load(from + z), V::Load(from + z + offset)));
        }
    }
}

// Bit x of bits (16 a word) set where row[x] is at least every window[i][x] and above every later[i][x] (so
// above 0), for x from begin (a multiple of the lanes) below end rounded up to the lanes; every source holds
// that many bytes from x.
template <class V> void KeptColumns(uint16_t* bits, const uint8_t* row, const uint8_t* const* window, int windowCount,
    const uint8_t* const* later, int laterCount, int begin, int end)
{
    // The greatest of sources[0 ... count - 1] at x, in four independent chains.
    const auto maxAt = [](const uint8_t* const* sources, int count, int x) {
        auto a = V::Zero();
        auto b = a;
        auto c = a;
        auto d = a;
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            a = V::Max(a, V::Load(sources[i] + x));
            b = V::Max(b, V::Load(sources[i + 1] + x));
            c = V::Max(c, V::Load(sources[i + 2] + x));
            d = V::Max(d, V::Load(sources[i + 3] + x));
        }
        for (; i < count; ++i) {
            a = V::Max(a, V::Load(sources[i] + x));
        }
        return V::Max(V::Max(a, b), V::Max(c, d));
    };
    for (int x = begin; x < end; x += V::Lanes) {
        const auto v = V::Load(row + x);
        const auto greatest = V::AtLeast(v, maxAt(window, windowCount, x));
        // Both always: a test for ties would be a branch taken at random.
        const uint32_t mask = V::Mask(V::AndMask(V::Above(v, maxAt(later, laterCount, x)), greatest));
        std::memcpy(bits + x / 16, &mask, V::Lanes / 8);
    }
}

} // namespace NonMaximumLanes
} // namespace Image
