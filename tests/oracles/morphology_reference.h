// References for the min-max filter and the gray morphology, from their formulas: extrema over clamped windows
// (rows, columns or both), the nine operations composed of them, RGB through 255 minus each channel.
#pragma once
#include <algorithm>
#include "support/testimages.h"

namespace MorphologyReference {

inline int Clamp(int v, int size) { return std::min(size - 1, std::max(0, v)); }

// One channel's extremum over the window of radius r (direction 0 square, 1 rows, 2 columns).
inline TestSupport::CPixels Extremum(const TestSupport::CPixels& p, int r, int direction, bool maximum)
{
    TestSupport::CPixels out = p;
    const int rx = direction == 2 ? 0 : r;
    const int ry = direction == 1 ? 0 : r;
    for (int c = 0; c < p.Channels(); ++c) {
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                int best = maximum ? 0 : 255;
                for (int dy = -ry; dy <= ry; ++dy) {
                    for (int dx = -rx; dx <= rx; ++dx) {
                        const int v = p.At(Clamp(x + dx, p.Width), Clamp(y + dy, p.Height), c);
                        best = maximum ? std::max(best, v) : std::min(best, v);
                    }
                }
                out.At(x, y, c) = static_cast<uint8_t>(best);
            }
        }
    }
    return out;
}

// 255 - (a - b), per value.
inline TestSupport::CPixels InvertedDifference(const TestSupport::CPixels& a, const TestSupport::CPixels& b)
{
    TestSupport::CPixels out = a;
    for (size_t i = 0; i < a.Data.size(); ++i) {
        out.Data[i] = static_cast<uint8_t>(255 - (a.Data[i] - b.Data[i]));
    }
    return out;
}

// Ink images (gray, or RGB taken as ink 255 - channel and given back so).
inline TestSupport::CPixels Operation(const TestSupport::CPixels& s, int operation, int r, int direction)
{
    const auto d = [&](const TestSupport::CPixels& p) { return Extremum(p, r, direction, true); };
    const auto e = [&](const TestSupport::CPixels& p) { return Extremum(p, r, direction, false); };
    switch (operation) {
    case 1: return d(s);
    case 2: return e(s);
    case 3: return e(d(s));
    case 4: return d(e(s));
    case 5: return InvertedDifference(d(s), e(s));
    case 6: return InvertedDifference(d(s), s);
    case 7: return InvertedDifference(s, e(s));
    case 8: return InvertedDifference(e(d(s)), s);
    default: return InvertedDifference(s, d(e(s)));
    }
}

inline TestSupport::CPixels Inverted(TestSupport::CPixels p)
{
    for (uint8_t& v : p.Data) {
        v = static_cast<uint8_t>(255 - v);
    }
    return p;
}

inline TestSupport::CPixels Transform(const TestSupport::CPixels& s, int operation, int r, int direction)
{
    if (s.Colority == Image::C_RGB) {
        return Inverted(Operation(Inverted(s), operation, r, direction));
    }
    return Operation(s, operation, r, direction);
}

} // namespace MorphologyReference
