// Independent references of the denoise pyramid and gradients, written from the line rules: one line at a time
// through gathered copies, the dither sequence simulated from its own tables drawn from crt_rand after seed 1.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <crt/crt.h>

namespace DenoiseReference {

// Halves and doubles integer planes with small weighted kernels, and derives gradient magnitude
// and direction from a plane. Reduce and Expand copy out rows and columns and pass each to
// ReduceLine or ExpandLine, which add a table value before the final shift. They share one CDither
// whose cursor moves on once per line, so a result depends on how many lines were processed before
// it and in what order. Constructing a CDither also reseeds the crt_rand generator.
struct CDither {
    std::vector<int> T16, T32;
    int Cursor = 0;
    CDither() : T16(65536), T32(65536)
    {
        crt_srand(1);
        for (int i = 0; i < 65536; ++i) {
            // One draw feeds both tables, so T16[i] equals T32[i] & 15; drawing twice would change
            // every later entry.
            const int r = crt_rand();
            T16[i] = r & 15;
            T32[i] = r & 31;
        }
    }
    int Start()
    {
        const int index = T32[Cursor];
        // The cursor stays within 0..32767: after entry 32767 it restarts at T32[32768], a value
        // from 0 to 31, not at 0.
        Cursor = Cursor + 1 == 32768 ? T32[32768] : Cursor + 1;
        return index;
    }
};

// Reflects about the end element without repeating it: with n = 8, -2 becomes 2 and 8 becomes 6.
// The last clamp covers lines too short to reflect, such as n = 1, where 1 turns into -1 and then
// 0.
inline int Mirror(int i, int n)
{
    if (i < 0) {
        i = -i;
    } else if (i >= n) {
        i = 2 * n - 2 - i;
    }
    return std::min(std::max(i, 0), n - 1);
}

inline std::vector<int> ReduceLine(const std::vector<int>& s, CDither& dither)
{
    const int n = static_cast<int>(s.size());
    int index = dither.Start();
    std::vector<int> out;
    for (int k = 0; k < n; k += 2) {
        const int sum = s[Mirror(k - 2, n)] + 8 * s[Mirror(k - 1, n)] + 14 * s[k] + 8 * s[Mirror(k + 1, n)]
            + s[Mirror(k + 2, n)];
        // The weights add up to 32, so a flat line keeps its value whatever the dither. A sum of
        // 3210 gives 100, or 101 once the dither reaches 22.
        out.push_back((sum + dither.T32[index++ & 65535]) >> 5);
    }
    return out;
}

inline std::vector<int> ExpandLine(const std::vector<int>& s, CDither& dither)
{
    const int m = static_cast<int>(s.size());
    int index = dither.Start();
    std::vector<int> out;
    for (int j = 0; j < m; ++j) {
        // The two ends differ: the first value takes its right neighbour as the missing left one,
        // while the last value repeats itself.
        const int before = s[j == 0 ? std::min(1, m - 1) : j - 1];
        const int after = s[j + 1 < m ? j + 1 : m - 1];
        out.push_back((before + 14 * s[j] + after + dither.T16[index++ & 65535]) >> 4);
        out.push_back((8 * (s[j] + after) + dither.T16[index++ & 65535]) >> 4);
    }
    return out;
}

// A plane of w x h values, row after row.
struct CPlane {
    int W = 0, H = 0;
    std::vector<int> V;
    int& At(int x, int y) { return V[static_cast<size_t>(y) * W + x]; }
    int At(int x, int y) const { return V[static_cast<size_t>(y) * W + x]; }
};

inline CPlane Reduce(const CPlane& p, CDither& dither)
{
    CPlane rows{ p.W / 2, p.H, std::vector<int>(static_cast<size_t>(p.W / 2) * p.H) };
    // All rows are reduced before the first column, and swapping the passes would hand different
    // dither starts to the lines.
    for (int y = 0; y < p.H; ++y) {
        const std::vector<int> line(p.V.begin() + static_cast<size_t>(y) * p.W, p.V.begin() + static_cast<size_t>(y + 1) * p.W);
        const std::vector<int> out = ReduceLine(line, dither);
        // An odd width makes ReduceLine return one value more than W / 2; it is dropped here.
        for (int x = 0; x < rows.W; ++x) {
            rows.At(x, y) = out[x];
        }
    }
    CPlane result{ p.W / 2, p.H / 2, std::vector<int>(static_cast<size_t>(p.W / 2) * (p.H / 2)) };
    for (int x = 0; x < result.W; ++x) {
        std::vector<int> column(p.H);
        for (int y = 0; y < p.H; ++y) {
            column[y] = rows.At(x, y);
        }
        const std::vector<int> out = ReduceLine(column, dither);
        for (int y = 0; y < result.H; ++y) {
            result.At(x, y) = out[y];
        }
    }
    return result;
}

// p is (w / 2) x (h / 2); the result w x h.
inline CPlane Expand(const CPlane& p, int w, int h, CDither& dither)
{
    // Columns go first, the reverse of Reduce. The writes need 2 * p.W <= w and 2 * p.H <= h; an
    // odd w or h leaves its last column or row at 0.
    CPlane columns{ p.W, h, std::vector<int>(static_cast<size_t>(p.W) * h) };
    for (int x = 0; x < p.W; ++x) {
        std::vector<int> column(p.H);
        for (int y = 0; y < p.H; ++y) {
            column[y] = p.At(x, y);
        }
        const std::vector<int> out = ExpandLine(column, dither);
        for (int y = 0; y < 2 * p.H; ++y) {
            columns.At(x, y) = out[y];
        }
    }
    CPlane result{ w, h, std::vector<int>(static_cast<size_t>(w) * h) };
    for (int y = 0; y < 2 * p.H; ++y) {
        const std::vector<int> line(columns.V.begin() + static_cast<size_t>(y) * p.W,
            columns.V.begin() + static_cast<size_t>(y + 1) * p.W);
        const std::vector<int> out = ExpandLine(line, dither);
        for (int x = 0; x < 2 * p.W; ++x) {
            result.At(x, y) = out[x];
        }
    }
    return result;
}

inline int DirectionCode(int gx, int gy)
{
    // This is the tangent of 22.5 degrees, which splits directions into four sectors. (10, 3)
    // gives 0 as 4.14 > 3, while (10, 5) passes both tests and gives 1 because the signs agree.
    const double t = 0.41421356237309503;
    if (t * std::abs(gy) > std::abs(gx)) {
        return 2;
    }
    if (t * std::abs(gx) > std::abs(gy) || (gx == 0 && gy == 0)) {
        return 0;
    }
    return gx * gy <= 0 ? 3 : 1;
}

// Sobel of a plane, neighbours outside replaced by the pixel itself, at every step.
inline void Gradient(const CPlane& p, CPlane& magnitude, CPlane& direction)
{
    auto at = [&](int x, int y) { return p.At(std::min(std::max(x, 0), p.W - 1), std::min(std::max(y, 0), p.H - 1)); };
    auto h = [&](int x, int y) { return at(x - 1, y) + 2 * at(x, y) + at(x + 1, y); };
    auto v = [&](int x, int y) { return at(x, y - 1) + 2 * at(x, y) + at(x, y + 1); };
    // Both outputs are cleared before p is read, so neither may be the same object as p.
    magnitude = direction = CPlane{ p.W, p.H, std::vector<int>(p.V.size()) };
    for (int y = 0; y < p.H; ++y) {
        for (int x = 0; x < p.W; ++x) {
            const int gx = (v(std::min(x + 1, p.W - 1), y) - v(std::max(x - 1, 0), y)) / 4;
            const int gy = (h(x, std::min(y + 1, p.H - 1)) - h(x, std::max(y - 1, 0))) / 4;
            // Capping the square at 9999 limits the magnitude to 99.
            magnitude.At(x, y) = static_cast<int>(std::floor(std::sqrt(static_cast<double>(std::min(gx * gx + gy * gy, 9999)))));
            direction.At(x, y) = DirectionCode(gx, gy);
        }
    }
}

} // namespace DenoiseReference
