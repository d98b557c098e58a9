// Per-pixel references of the photo tone steps, written from their rules: the shadow and highlight weights, the
// shadows/highlights correction from given masks, and the gray change carried into the channels of a colour image.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "support/testimages.h"

namespace PhotoToneReference {

// The shadow weight of mask brightness i, which is also the highlight weight of mask ink i:
// 5041.23 exp(min(-i / k, -0.1)) with k = 5 sqrt(0.8 w + 10).
inline int32_t Weight(int i, int toneWidth)
{
    const double e = -i / (5 * std::sqrt(0.8 * toneWidth + 10));
    return static_cast<int32_t>(5041.23 * std::exp(e < -0.1 ? e : -0.1));
}

// g - lift + drop clamped, lift = (S[255 - a] (255 - g) as) >> 16 and drop = (H[255 - b] g ah) >> 16 in 64 bits.
inline TestSupport::CPixels ShadowsHighlights(const TestSupport::CPixels& g, const TestSupport::CPixels& a,
    const TestSupport::CPixels& b, int ws, int as, int wh, int ah)
{
    TestSupport::CPixels out = g;
    for (size_t i = 0; i < g.Data.size(); ++i) {
        const int64_t v = g.Data[i];
        const int64_t lift = (int64_t{ Weight(255 - a.Data[i], ws) } * (255 - v) * as) >> 16;
        const int64_t drop = (int64_t{ Weight(b.Data[i], wh) } * v * ah) >> 16;
        out.Data[i] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v - lift + drop)));
    }
    return out;
}

// Every channel c of the colour pixels become c + source - processed clamped, source and processed the gray inks.
inline TestSupport::CPixels GrayChangeInColour(const TestSupport::CPixels& colour, const TestSupport::CPixels& source,
    const TestSupport::CPixels& processed)
{
    TestSupport::CPixels out = colour;
    for (int y = 0; y < colour.Height; ++y) {
        for (int x = 0; x < colour.Width; ++x) {
            for (int k = 0; k < 3; ++k) {
                out.At(x, y, k) = static_cast<uint8_t>(
                    std::min(255, std::max(0, colour.At(x, y, k) + source.At(x, y) - processed.At(x, y))));
            }
        }
    }
    return out;
}

} // namespace PhotoToneReference
