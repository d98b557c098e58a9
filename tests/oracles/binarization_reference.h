// A plain, per-pixel reference of the block-threshold binarizer, for comparison with the module's result.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace BinarizationReference {

// Computes block thresholds and the resulting black pixels from ink values in a slow, direct way.
// MeasureBlock gathers statistics for each 32 x 32 block, and Binarize then decides which blocks
// have contrast, spreads their thresholds to neighbours, smooths the grid and passes it to
// ApplyThresholds. The steps share the block array and must run in that order, since each reads
// what the earlier ones left in it. Blocks that no threshold reaches enter the smoothing with
// their mean ink.
struct CBlock {
    int Threshold = 128;
    int Deviation = 0;
    int CellDeviation = 0;
    int Mean = 0;
    int Asymmetry = 0;
    int HorizontalVariation = 0;
    int VerticalVariation = 0;
    int LocalDeviation = 0;
    bool IsContrast = false;
    bool IsAnisotropic = false;
    // Set when the block's contrast gives a threshold or when a neighbour's is copied in; from
    // then on spreading does not overwrite it.
    bool HasThreshold = false;
};

struct CResult {
    int Columns = 0;
    int Rows = 0;
    std::vector<CBlock> Blocks; // row-major
    std::vector<uint8_t> Black; // per pixel, 1 = black
    const CBlock& At(int bx, int by) const { return Blocks[by * Columns + bx]; }
};

// Needs n >= 0. The floating-point root may be off by one after rounding, and the two loops move
// it to the exact floor.
inline int FloorSqrt(int64_t n)
{
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) {
        r--;
    }
    while ((r + 1) * (r + 1) <= n) {
        r++;
    }
    return static_cast<int>(r);
}

inline int RoundHalfAway(double x)
{
    // 2.5 becomes 3 and -2.5 becomes -3, so shifts up and down round alike.
    return x > 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
}

inline void MeasureBlock(const std::vector<uint8_t>& ink, int width, int x0, int y0, int w, int h, CBlock& b)
{
    // 64 bits, because s can reach 255 x 1024 and its square does not fit in 32.
    const int64_t n = static_cast<int64_t>(w) * h;
    int64_t s = 0;
    int64_t q = 0;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            const int p = ink[static_cast<size_t>(y) * width + x];
            s += p;
            q += p * p;
        }
    }
    b.Mean = static_cast<int>(s / n);
    b.Threshold = b.Mean;
    // Both quotients are floored before the subtraction. Half ink 0 and half 255 in a full block
    // gives 32512 - 16256 = 16256 and a deviation of 127. The difference cannot be negative, as
    // the mean square is at least the squared mean.
    b.Deviation = FloorSqrt(q / n - (s * s) / (n * n));
    // Rows and columns beyond a multiple of 4 belong to no cell. A block narrower or lower than 4
    // has none, hence the tests for zero cells below.
    const int across = w / 4;
    const int down = h / 4;
    std::vector<int> c(static_cast<size_t>(across) * down);
    for (int cy = 0; cy < down; cy++) {
        for (int cx = 0; cx < across; cx++) {
            int sum = 0;
            for (int y = 0; y < 4; y++) {
                for (int x = 0; x < 4; x++) {
                    sum += ink[static_cast<size_t>(y0 + 4 * cy + y) * width + x0 + 4 * cx + x];
                }
            }
            c[cy * across + cx] = (sum + 8) >> 4;
        }
    }
    int64_t above = 0;
    int64_t below = 0;
    for (int cy = 0; cy < down; cy++) {
        for (int cx = 0; cx < across; cx++) {
            const int v = c[cy * across + cx];
            if (cx > 0) {
                b.HorizontalVariation += std::abs(v - c[cy * across + cx - 1]);
            }
            if (cy > 0) {
                b.VerticalVariation += std::abs(v - c[(cy - 1) * across + cx]);
            }
            // Cells are measured against the mean of the pixels, which can differ from the mean of
            // the cells.
            if (v >= b.Mean) {
                above += static_cast<int64_t>(v - b.Mean) * (v - b.Mean);
            } else {
                below += static_cast<int64_t>(b.Mean - v) * (b.Mean - v);
            }
        }
    }
    const int64_t cells = static_cast<int64_t>(across) * down;
    const int64_t a = cells > 0 ? (above - below) / cells : 0;
    const int64_t spread = cells > 0 ? (above + below) / cells : 0;
    // The cap keeps the roots at 127 or less, as 128 x 128 = 16384.
    const int64_t last = 16383;
    b.CellDeviation = FloorSqrt(spread < last ? spread : last);
    const int64_t magnitude = a < 0 ? -a : a;
    const int root = FloorSqrt(magnitude < last ? magnitude : last);
    b.Asymmetry = a < 0 ? -root : root;
}

// The bitonal pixels (1 = black) for given block thresholds: black where the ink is above the threshold.
inline std::vector<uint8_t> ApplyThresholds(const std::vector<uint8_t>& ink, int width, int height, const CResult& grid)
{
    std::vector<uint8_t> black(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int t = grid.At(x / 32, y / 32).Threshold;
            // Whole 32-pixel spans compare against the threshold clamped to the byte range.
            if (x / 32 * 32 + 32 <= width) {
                t = std::min(255, std::max(0, t));
            }
            black[static_cast<size_t>(y) * width + x] = ink[static_cast<size_t>(y) * width + x] > t ? 1 : 0;
        }
    }
    return black;
}

// Block thresholds by the five steps, then the bitonal pixels.
inline CResult Binarize(const std::vector<uint8_t>& ink, int width, int height)
{
    CResult r;
    r.Columns = (width + 31) / 32;
    r.Rows = (height + 31) / 32;
    r.Blocks.assign(static_cast<size_t>(r.Columns) * r.Rows, CBlock());
    auto block = [&](int bx, int by) -> CBlock& { return r.Blocks[by * r.Columns + bx]; };
    for (int by = 0; by < r.Rows; by++) {
        for (int bx = 0; bx < r.Columns; bx++) {
            // Blocks at the right and bottom edges may be smaller: width 70 gives three columns,
            // the last 6 pixels wide.
            const int w = std::min(32, width - 32 * bx);
            const int h = std::min(32, height - 32 * by);
            MeasureBlock(ink, width, 32 * bx, 32 * by, w, h, block(bx, by));
        }
    }
    for (int by = 0; by < r.Rows; by++) {
        for (int bx = 0; bx < r.Columns; bx++) {
            int sum = 0;
            int count = 0;
            // Up to 17 x 17 blocks, cut off at the grid's edges. The block itself is included, so
            // count is at least 1.
            for (int ny = by - 8; ny <= by + 8; ny++) {
                for (int nx = bx - 8; nx <= bx + 8; nx++) {
                    if (nx >= 0 && nx < r.Columns && ny >= 0 && ny < r.Rows) {
                        sum += block(nx, ny).Deviation;
                        count++;
                    }
                }
            }
            block(bx, by).LocalDeviation = sum / count;
        }
    }
    // The last row and column are not judged themselves, but can receive a threshold by spreading.
    // A grid of one row or column has no contrast blocks.
    for (int by = 0; by + 1 < r.Rows; by++) {
        for (int bx = 0; bx + 1 < r.Columns; bx++) {
            CBlock& b = block(bx, by);
            const double cd = b.CellDeviation;
            if (!(b.Deviation >= 0.7 * b.LocalDeviation
                    && (cd > 25.6 || (cd > 6.4 && std::fabs(static_cast<double>(b.Asymmetry)) > 0.5 * cd)))) {
                continue;
            }
            b.IsContrast = true;
            b.IsAnisotropic = b.HorizontalVariation < 0.5 * b.VerticalVariation
                || b.VerticalVariation < 0.5 * b.HorizontalVariation;
            // Asymmetry 16 and deviation 64 give s = 32 and a shift of (1.5 - 0.375) x 32 = 36.
            // The shift peaks at 48 for s = 64 and shrinks again beyond.
            const double s = std::sqrt(static_cast<double>(std::abs(b.Asymmetry * b.Deviation)));
            const double magnitude = (1.5 - 0.01171875 * s) * s;
            b.Threshold = b.Mean + RoundHalfAway(b.Asymmetry < 0 ? -magnitude : magnitude);
            b.HasThreshold = true;
        }
    }
    // Contrast blocks that are not anisotropic spread first; the anisotropic ones then fill what
    // is still without a threshold.
    for (int pass = 0; pass < 2; pass++) {
        std::vector<std::pair<int, int>> list;
        for (int by = 0; by < r.Rows; by++) {
            for (int bx = 0; bx < r.Columns; bx++) {
                if (block(bx, by).IsContrast && block(bx, by).IsAnisotropic == (pass == 1)) {
                    list.emplace_back(bx, by);
                }
            }
        }
        // The list grows while it is walked, so the loop uses an index and reads the size anew.
        // New blocks go to the end, which makes thresholds spread ring by ring.
        for (size_t i = 0; i < list.size(); i++) {
            const int bx = list[i].first;
            const int by = list[i].second;
            const int steps[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };
            for (const auto& step : steps) {
                const int nx = bx + step[0];
                const int ny = by + step[1];
                if (nx >= 0 && nx < r.Columns && ny >= 0 && ny < r.Rows && !block(nx, ny).HasThreshold) {
                    block(nx, ny).Threshold = block(bx, by).Threshold;
                    block(nx, ny).HasThreshold = true;
                    list.emplace_back(nx, ny);
                }
            }
        }
    }
    // Kept apart from the blocks, so that every window reads unsmoothed thresholds.
    std::vector<int> smoothed(r.Blocks.size());
    for (int by = 0; by < r.Rows; by++) {
        for (int bx = 0; bx < r.Columns; bx++) {
            double weights = 0;
            double sum = 0;
            for (int ny = by - 2; ny <= by + 2; ny++) {
                for (int nx = bx - 2; nx <= bx + 2; nx++) {
                    if (nx >= 0 && nx < r.Columns && ny >= 0 && ny < r.Rows) {
                        const int d = std::abs(block(bx, by).Mean - block(nx, ny).Mean);
                        // Equal means weigh 1, a difference of 51 about 0.21, and 255 practically
                        // nothing. The block's own weight of 1 keeps the divisor above zero.
                        const double w = std::pow(1.0 - d * 0.00392156862745098, 7.0);
                        weights += w;
                        sum += w * block(nx, ny).Threshold;
                    }
                }
            }
            smoothed[by * r.Columns + bx] = RoundHalfAway(sum / weights);
        }
    }
    for (size_t i = 0; i < smoothed.size(); i++) {
        r.Blocks[i].Threshold = smoothed[i];
    }
    r.Black = ApplyThresholds(ink, width, height, r);
    return r;
}

} // namespace BinarizationReference
