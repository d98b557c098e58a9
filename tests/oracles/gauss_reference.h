// A naive recursive Gaussian written from the recursions and the precision table: column by column,
// then row by row, each value in the precision of its path and stored by that path's rule.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include "testimages.h"

namespace GaussReference {

// Smooths a pixel array with a two-sided recursive Gaussian and serves as the expected result for
// two computation paths. Coefficients turns sigma into one set of recursion factors held in double
// and in float. Smooth runs a causal and an anticausal pass down every byte column, then along
// every row of that intermediate result. The position of a column or row decides which precision
// is used and whether Truncate or RoundSaturate stores the value, so the order of operations and
// every narrowing to float are part of the result.
struct CCoefficients {
    double a0, a1, a2, a3, b1, b2, gc, ga;
    float fa0, fa1, fa2, fa3, fb1, fb2, fgc, fga;
};

// A NaN or any sigma below 0.1 counts as 0.1, which keeps the division finite. The factor k scales
// the four a terms so that gc + ga = 1 and a flat area keeps its level; sigma 1 gives k about
// 0.42, gc about 0.71 and ga about 0.29.
inline CCoefficients Coefficients(double sigma)
{
    const double s = std::isnan(sigma) || sigma < 0.1 ? 0.1 : sigma;
    const double alpha = 1.695 / s;
    const double e1 = std::exp(-alpha);
    const double e2 = std::exp(-2 * alpha);
    const double k = (1 - e1) * (1 - e1) / (1 + 2 * alpha * e1 - e2);
    CCoefficients c;
    c.a0 = k;
    c.a1 = k * e1 * (alpha - 1);
    c.a2 = k * e1 * (alpha + 1);
    c.a3 = -k * e2;
    c.b1 = -2 * e1;
    c.b2 = e2;
    c.gc = (c.a0 + c.a1) / (1 + c.b1 + c.b2);
    c.ga = (c.a2 + c.a3) / (1 + c.b1 + c.b2);
    // Narrowed only after the gains are computed in double; deriving fgc from fa0 and fa1 could
    // change its last bits.
    c.fa0 = static_cast<float>(c.a0);
    c.fa1 = static_cast<float>(c.a1);
    c.fa2 = static_cast<float>(c.a2);
    c.fa3 = static_cast<float>(c.a3);
    c.fb1 = static_cast<float>(c.b1);
    c.fb2 = static_cast<float>(c.b2);
    c.fgc = static_cast<float>(c.gc);
    c.fga = static_cast<float>(c.ga);
    return c;
}

// Clamp to [0, 255], truncate toward zero; a value that is not a number is taken as 0.
inline uint8_t Truncate(float v)
{
    // NaN needs its own test because it fails every comparison and would reach the cast.
    if (std::isnan(v) || v <= 0) {
        return 0;
    }
    return v >= 255 ? 255 : static_cast<uint8_t>(std::trunc(v));
}

// Round to nearest, ties to even, then saturate (a value that is not a number saturates to 0).
inline uint8_t RoundSaturate(float v)
{
    if (std::isnan(v)) {
        return 0;
    }
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4, where Truncate gives 2 and 3.
    const float r = std::nearbyint(v);
    return r <= 0 ? 0 : (r >= 255 ? 255 : static_cast<uint8_t>(r));
}

// The smoothed pixels of src; vectorPath selects the four-lane path's precision (the caller decides
// whether the size allows it). outOfRange, when given, counts band values whose rounded integer
// leaves 0..255.
inline TestSupport::CPixels Smooth(const TestSupport::CPixels& src, double sigma, bool vectorPath,
    int* outOfRange = nullptr)
{
    const CCoefficients k = Coefficients(sigma);
    const int channels = src.Channels();
    const int w = src.Width;
    const int h = src.Height;
    const int n = w * channels;
    TestSupport::CPixels out = src;
    if (h == 0 || w == 0) {
        return out;
    }
    auto x = [&](int y, int c) { return static_cast<int>(src.Data[static_cast<size_t>(y) * n + c]); };
    auto at = [&](int y, int c) -> uint8_t& { return out.Data[static_cast<size_t>(y) * n + c]; };
    // The last 1 to 16 byte columns are left to the remainder: n = 32 gives 16 block columns, n =
    // 33 gives 32.
    const int blockColumns = vectorPath && n > 16 ? 16 * ((n - 1) / 16) : 0;

    for (int c = 0; c < n; ++c) {
        const bool block = vectorPath && c < blockColumns;
        const bool remainder = vectorPath && c >= blockColumns;
        // Vertical causal.
        float p1 = vectorPath ? static_cast<float>(k.gc * x(0, c)) : k.fgc * static_cast<float>(x(0, c));
        // Both earlier outputs start at the steady response to the edge value, as if the edge
        // pixel continued forever.
        float p2 = p1;
        for (int y = 0; y < h; ++y) {
            const int xn = x(y, c);
            const int xm = x(std::max(y - 1, 0), c);
            float v;
            if (remainder) {
                // The sum is formed in double, but the fed-back p1 and p2 are floats, so each step
                // is narrowed once.
                v = static_cast<float>(((k.a0 * xn + k.a1 * xm) - k.b1 * p1) - k.b2 * p2);
            } else {
                v = ((k.fa0 * xn + k.fa1 * xm) - k.fb1 * p1) - k.fb2 * p2;
            }
            at(y, c) = block ? RoundSaturate(v) : Truncate(v);
            p2 = p1;
            p1 = v;
        }
        // Vertical anticausal, added to the stored byte.
        p1 = vectorPath ? static_cast<float>(k.ga * x(h - 1, c)) : k.fga * static_cast<float>(x(h - 1, c));
        p2 = p1;
        for (int y = h - 1; y >= 0; --y) {
            // Starts at the next row, since the causal pass has already counted the pixel itself.
            const int x1 = x(std::min(y + 1, h - 1), c);
            const int x2 = x(std::min(y + 2, h - 1), c);
            float v;
            if (remainder) {
                v = static_cast<float>(((k.a2 * x1 + k.a3 * x2) - k.b1 * p1) - k.b2 * p2);
            } else {
                v = ((k.fa2 * x1 + k.fa3 * x2) - k.fb1 * p1) - k.fb2 * p2;
            }
            const float sum = static_cast<float>(at(y, c)) + v;
            at(y, c) = block ? RoundSaturate(sum) : Truncate(sum);
            p2 = p1;
            p1 = v;
        }
    }

    // Rows come in groups of four: h = 10 gives 8 band rows, and rows 8 and 9 use double factors
    // and truncation.
    const int bandRows = vectorPath ? 4 * (h / 4) : 0;
    for (int y = 0; y < h; ++y) {
        const bool band = y < bandRows;
        for (int ch = 0; ch < channels; ++ch) {
            // A copy is needed because the backward loop overwrites the row while still reading
            // its neighbours to the right.
            std::vector<int> s(w);
            for (int i = 0; i < w; ++i) {
                s[i] = at(y, i * channels + ch);
            }
            // Unlike the vertical pass, the causal half stays in float here, so the row is rounded
            // only once.
            std::vector<float> y1(w);
            float q1 = band ? k.fgc * static_cast<float>(s[0]) : static_cast<float>(k.gc * s[0]);
            float q2 = q1;
            for (int i = 0; i < w; ++i) {
                const int xm = s[std::max(i - 1, 0)];
                y1[i] = band ? ((k.fa0 * s[i] + k.fa1 * xm) - k.fb1 * q1) - k.fb2 * q2
                             : static_cast<float>(((k.a0 * s[i] + k.a1 * xm) - k.b1 * q1) - k.b2 * q2);
                q2 = q1;
                q1 = y1[i];
            }
            q1 = band ? k.fga * static_cast<float>(s[w - 1]) : static_cast<float>(k.ga * s[w - 1]);
            q2 = q1;
            for (int i = w - 1; i >= 0; --i) {
                const int x1 = s[std::min(i + 1, w - 1)];
                const int x2 = s[std::min(i + 2, w - 1)];
                const float v = band ? ((k.fa2 * x1 + k.fa3 * x2) - k.fb1 * q1) - k.fb2 * q2
                                     : static_cast<float>(((k.a2 * x1 + k.a3 * x2) - k.b1 * q1) - k.b2 * q2);
                const float sum = y1[i] + v;
                // Adds to the caller's counter without resetting it.
                if (band && outOfRange != nullptr && !std::isnan(sum)
                    && (std::nearbyint(sum) < 0 || std::nearbyint(sum) > 255)) {
                    ++*outOfRange;
                }
                at(y, i * channels + ch) = band ? RoundSaturate(sum) : Truncate(sum);
                q2 = q1;
                q1 = v;
            }
        }
    }
    return out;
}

} // namespace GaussReference
