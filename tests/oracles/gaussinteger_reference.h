// A naive integer Gaussian written from the recursions: each row with its border values spelled out as
// array entries, then each column, in 64-bit integers (the same values as 32-bit ones wherever those fit).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include "testimages.h"

namespace GaussIntegerReference {

struct CCoefficients {
    int64_t a0, a1, a2, a3, b1, b2, c1, c2;
};

// x[0 .. n-1] smoothed; x[-1] = x[0], x[n] = x[n+1] = x[n-1] and the outputs before the start as the Part says.
inline std::vector<uint8_t> SmoothLine(const CCoefficients& k, const std::vector<uint8_t>& line)
{
    const int n = static_cast<int>(line.size());
    std::vector<int64_t> x(n + 3);
    x[0] = line[0];
    for (int i = 0; i < n; ++i) {
        x[i + 1] = line[i];
    }
    x[n + 1] = x[n + 2] = line[n - 1];
    // Y[j] is the causal output at i = j - 2; Z[j] the anticausal one at i = j.
    std::vector<int64_t> y(n + 2), z(n + 2);
    y[0] = y[1] = k.c1 * line[0];
    for (int i = 0; i < n; ++i) {
        y[i + 2] = k.a0 * x[i + 1] + k.a1 * x[i] - ((k.b1 * y[i + 1] + k.b2 * y[i]) >> 11);
    }
    z[n] = z[n + 1] = k.c2 * line[n - 1];
    std::vector<uint8_t> out(n);
    for (int i = n - 1; i >= 0; --i) {
        z[i] = k.a2 * x[i + 2] + k.a3 * x[i + 3] - ((k.b1 * z[i + 1] + k.b2 * z[i + 2]) >> 11);
        out[i] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, (y[i + 2] + z[i]) >> 11)));
    }
    return out;
}

// Rows first, then columns, each channel on its own.
inline TestSupport::CPixels Smooth(const CCoefficients& k, TestSupport::CPixels p)
{
    for (int c = 0; c < p.Channels(); ++c) {
        for (int y = 0; y < p.Height; ++y) {
            std::vector<uint8_t> line(p.Width);
            for (int x = 0; x < p.Width; ++x) {
                line[x] = p.At(x, y, c);
            }
            line = SmoothLine(k, line);
            for (int x = 0; x < p.Width; ++x) {
                p.At(x, y, c) = line[x];
            }
        }
        for (int x = 0; x < p.Width; ++x) {
            std::vector<uint8_t> line(p.Height);
            for (int y = 0; y < p.Height; ++y) {
                line[y] = p.At(x, y, c);
            }
            line = SmoothLine(k, line);
            for (int y = 0; y < p.Height; ++y) {
                p.At(x, y, c) = line[y];
            }
        }
    }
    return p;
}

// The coefficients of sigma 1 and 2, worked by hand from the single-precision formulas.
const CCoefficients Sigma1 = { 859, 109, 425, -28, -752, 69, 1453, 594 };
const CCoefficients Sigma2 = { 433, -28, 343, -79, -1755, 376, 1240, 807 };

} // namespace GaussIntegerReference
