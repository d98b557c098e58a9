// References for the box filter and the fast median, written from their formulas: window sums and sorted
// windows over clamped coordinates (rows and columns beyond the image repeat the border ones).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include "support/testimages.h"

namespace BoxSmoothReference {

inline int Clamp(int v, int size) { return std::min(size - 1, std::max(0, v)); }

// The window sum of one channel at (x, y), by columns of whole rows: sums[x] of row y for every x.
inline std::vector<int64_t> WindowSums(const TestSupport::CPixels& p, int windowWidth, int windowHeight, int y,
    int channel)
{
    std::vector<int64_t> columns(p.Width, 0);
    for (int k = -(windowHeight / 2); k <= windowHeight / 2; ++k) {
        const int row = Clamp(y + k, p.Height);
        for (int x = 0; x < p.Width; ++x) {
            columns[x] += p.At(x, row, channel);
        }
    }
    std::vector<int64_t> sums(p.Width, 0);
    for (int x = 0; x < p.Width; ++x) {
        for (int k = -(windowWidth / 2); k <= windowWidth / 2; ++k) {
            sums[x] += columns[Clamp(x + k, p.Width)];
        }
    }
    return sums;
}

// (S + area / 2) / area per value, for the given rows (all when empty).
inline TestSupport::CPixels Smooth(const TestSupport::CPixels& p, int windowWidth, int windowHeight,
    std::vector<int> onlyRows = {})
{
    TestSupport::CPixels out = p;
    const int64_t area = int64_t(windowWidth) * windowHeight;
    if (onlyRows.empty()) {
        for (int y = 0; y < p.Height; ++y) {
            onlyRows.push_back(y);
        }
    }
    for (int y : onlyRows) {
        for (int c = 0; c < p.Channels(); ++c) {
            const std::vector<int64_t> sums = WindowSums(p, windowWidth, windowHeight, y, c);
            for (int x = 0; x < p.Width; ++x) {
                out.At(x, y, c) = static_cast<uint8_t>((sums[x] + area / 2) / area);
            }
        }
    }
    return out;
}

// Every 21 x 21 window by brute force: its integer mean m and dispersion Q - m·S, centre by centre.
struct CNoiseWindow {
    int64_t Mean, Dispersion;
};
inline std::vector<CNoiseWindow> NoiseWindows(const TestSupport::CPixels& p)
{
    std::vector<CNoiseWindow> windows;
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            int64_t s = 0;
            int64_t q = 0;
            for (int dy = -10; dy <= 10; ++dy) {
                for (int dx = -10; dx <= 10; ++dx) {
                    const int64_t v = p.At(Clamp(x + dx, p.Width), Clamp(y + dy, p.Height));
                    s += v;
                    q += v * v;
                }
            }
            const int64_t m = s / 441;
            windows.push_back({ m, q - m * s });
        }
    }
    return windows;
}

inline double Sigma(const TestSupport::CPixels& p)
{
    int64_t least = 2147483647;
    for (const CNoiseWindow& w : NoiseWindows(p)) {
        if (w.Mean >= 52 && w.Mean <= 203) {
            least = std::min(least, w.Dispersion);
        }
    }
    return std::sqrt(std::max(0.0, static_cast<double>(least) / 441.0));
}

inline std::vector<double> Bands(const TestSupport::CPixels& p, int count)
{
    std::vector<int64_t> least(count, -1);
    for (const CNoiseWindow& w : NoiseWindows(p)) {
        int64_t& b = least[(w.Mean * count) >> 8];
        if (b < 0 || w.Dispersion < b) {
            b = w.Dispersion;
        }
    }
    std::vector<double> bands;
    for (int64_t b : least) {
        bands.push_back(b < 0 ? -1.0 : std::sqrt(std::max(0.0, static_cast<double>(b) / 441.0)));
    }
    return bands;
}

// The median of the (2r + 1)² clamped window values, by sorting.
inline TestSupport::CPixels Median(const TestSupport::CPixels& p, int r)
{
    TestSupport::CPixels out = p;
    std::vector<uint8_t> values;
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            values.clear();
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    values.push_back(p.At(Clamp(x + dx, p.Width), Clamp(y + dy, p.Height)));
                }
            }
            std::sort(values.begin(), values.end());
            out.At(x, y) = values[values.size() / 2];
        }
    }
    return out;
}

} // namespace BoxSmoothReference
