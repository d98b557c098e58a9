// The fast quality detector written from its rules, pixel by pixel: the value histogram, the four signed
// difference histograms of 511 bins, runs followed pixel by pixel, the features in floats.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include "support/testimages.h"

namespace FastQualityReference {

// Measures a gray image in 64 x 64 blocks and turns the totals into 28 float features. Detect lays
// the block grid inside a margin and calls Block on each cell; Block sorts the cell into low
// range, few boundaries, mostly dark or text, and adds to the shared CSums. Only text blocks reach
// the run and difference measures, for which ShortQ and LongQ pick run lengths. Detect then
// averages the totals, with floors under the divisors.
struct CSums {
    int64_t lowDR = 0, text = 0, darkBlocks = 0, suspicious = 0, lowDRMean = 0, global = 0, textVar = 0, nonText = 0,
            boundary = 0, dark = 0, range = 0, hor = 0, vert = 0, width = 0, height = 0, whiteStrokes = 0,
            whiteSpace = 0;
    int64_t tail[4] = {}, halfTail[4] = {};
};

// Shortest length at which runs up to it cover p pixels, each run weighted by its length. With ten
// runs of 2 and four of 5, p = 30 gives 5, since the 2s cover only 20. It gives 65 when p is never
// reached, and 1 for p = 0.
inline int ShortQ(const int* h, int p)
{
    int s = 0;
    for (int l = 1; l <= 64; ++l) {
        s += l * h[l];
        if (s >= p) {
            return l;
        }
    }
    return 65;
}

// The same from the long end: the greatest length l for which runs of l or more cover p pixels.
// Ten runs of 2 and four of 5 give 2 for p = 30. It gives 0 when p is never reached, and 64 for p
// = 0.
inline int LongQ(const int* h, int p)
{
    for (int l = 64; l >= 1; --l) {
        int s = 0;
        for (int m = l; m <= 64; ++m) {
            s += m * h[m];
        }
        if (s >= p) {
            return l;
        }
    }
    return 0;
}

// The block must lie at least one pixel inside the image on all sides, because differences and
// boundary tests read the neighbours around it.
inline void Block(const TestSupport::CPixels& img, int x0, int y0, CSums& s)
{
    auto p = [&](int x, int y) { return static_cast<int>(img.At(x, y)); };
    int hist[256] = {};
    int diff[4][511] = {};
    for (int y = y0; y < y0 + 64; ++y) {
        for (int x = x0; x < x0 + 64; ++x) {
            hist[p(x, y)]++;
            // The offset 255 maps differences of -255..255 to bins 0..510.
            diff[0][p(x, y) - p(x - 1, y) + 255]++;
            diff[1][p(x, y) - p(x, y - 1) + 255]++;
            diff[2][p(x, y) - p(x - 1, y - 1) + 255]++;
            diff[3][p(x, y) - p(x + 1, y - 1) + 255]++;
        }
    }
    int lo = 0, hi = 255;
    // Both searches end because the histogram holds 4096 pixels.
    while (hist[lo] == 0) {
        ++lo;
    }
    while (hist[hi] == 0) {
        --hi;
    }
    const int range = hi - lo;
    int sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += v * hist[v];
    }
    const int mean = (sum + 2048) >> 12;
    int sq = 0;
    for (int v = 0; v < 256; ++v) {
        sq += (v * v - mean * mean) * hist[v];
    }
    const int variance = (sq + 2047) / 4095;
    // Every block's variance enters global and then exactly one of nonText and textVar, so global
    // is their sum.
    s.global += variance;
    if (range <= 30) {
        s.lowDR++;
        s.lowDRMean += mean;
        s.nonText += variance;
        return;
    }
    // The threshold is the midpoint rounded up, and values above it count as dark: 40 and 201 give
    // 121, so dark starts at 122.
    const int t = (hi + 1 + lo) >> 1;
    auto dark = [&](int x, int y) { return p(x, y) > t; };
    int darkCount = 0, boundary = 0;
    for (int y = y0; y < y0 + 64; ++y) {
        for (int x = x0; x < x0 + 64; ++x) {
            if (dark(x, y)) {
                ++darkCount;
                if (!dark(x - 1, y) || !dark(x + 1, y) || !dark(x, y - 1) || !dark(x, y + 1)) {
                    ++boundary;
                }
            }
        }
    }
    int runs[4][65] = {}; // horizontal dark, vertical dark, horizontal light, vertical light
    for (int vertical = 0; vertical < 2; ++vertical) {
        for (int a = 0; a < 64; ++a) {
            // Each line starts as light, so one that begins dark records a light run of length 0.
            // That lands in bin 0, which the later sums skip.
            bool cls = false;
            int len = 0;
            for (int b = 0; b < 64; ++b) {
                const bool d = vertical ? dark(x0 + a, y0 + b) : dark(x0 + b, y0 + a);
                if (d != cls) {
                    runs[(cls ? 0 : 2) + vertical][len]++;
                    cls = d;
                    len = 0;
                }
                ++len;
            }
            runs[(cls ? 0 : 2) + vertical][len]++;
        }
    }
    // This test comes before the dark one, so a mostly dark block with few boundary pixels is not
    // counted in darkBlocks.
    if (boundary <= 96) {
        s.nonText += variance;
        return;
    }
    if (darkCount >= 819) {
        s.darkBlocks++;
        s.nonText += variance;
        return;
    }
    s.text++;
    s.textVar += variance;
    s.suspicious += range <= 90;
    s.boundary += boundary;
    s.dark += darkCount;
    s.range += range;
    int c[511];
    for (int i = 0; i < 511; ++i) {
        c[i] = diff[0][i] + diff[1][i] + diff[2][i] + diff[3][i];
    }
    int k = 0, acc = 0;
    // Takes k bins from each end of the combined histogram until they hold at least four times the
    // boundary count. T = 255 - k makes d > T select exactly those bins: k = 60 gives T = 195 and
    // T50 = 97. The floor at 0 keeps zero differences out of the tails.
    while (acc < 4 * boundary) {
        acc += c[k] + c[510 - k];
        k += 1;
    }
    const int T = std::max(0, 255 - k), T50 = T * 50 / 100;
    for (int dir = 0; dir < 4; ++dir) {
        int tail = 0, half = 0;
        for (int i = 0; i < 511; ++i) {
            const int d = std::abs(i - 255);
            tail += d > T ? diff[dir][i] : 0;
            half += d > T50 ? diff[dir][i] : 0;
        }
        s.tail[dir] += tail;
        s.halfTail[dir] += std::max(1, half);
    }
    // Pixel quotas for the run lengths: 400 dark pixels give 40, 120 and 1848. Dark pixels number
    // at least 97 here, so no quota is 0.
    const int p10 = darkCount * 10 / 100, p30 = darkCount * 30 / 100, p50 = (4096 - darkCount) * 50 / 100;
    s.hor += ShortQ(runs[0], p10);
    s.vert += ShortQ(runs[1], p10);
    s.width += LongQ(runs[0], p30);
    s.height += LongQ(runs[1], p30);
    int w = 0;
    for (int l = 1; l <= 64; ++l) {
        w += l * (runs[2][l] + runs[3][l]);
        // Light runs of both directions are pooled, yet the quota is the dark one; the many light
        // pixels of a text block always reach it.
        if (w >= p10) {
            s.whiteStrokes += l;
            break;
        }
    }
    s.whiteSpace += std::min(LongQ(runs[2], p50), LongQ(runs[3], p50));
}

// 0 with the 28 features, -2 without a block (features untouched); gray pixels only.
inline int Detect(const TestSupport::CPixels& img, std::vector<float>& f)
{
    const int w = img.Width, h = img.Height;
    const int my = std::max(1, h / 100), mx = std::max(1, w / 100);
    // Matches the number of passes of the loops below: width 1000 has a margin of 10 and 980 / 64
    // = 15 columns, starting at 10 and ending at 906.
    const int n = ((h - 2 * my) / 64) * ((w - 2 * mx) / 64);
    if (n < 1) {
        return -2;
    }
    CSums s;
    for (int y0 = my; y0 <= h - my - 64; y0 += 64) {
        for (int x0 = mx; x0 <= w - mx - 64; x0 += 64) {
            Block(img, x0, y0, s);
        }
    }
    f.assign(28, 0.0f);
    const float inv = 1.0f / static_cast<float>(n);
    // Without text blocks the sums over tc are 0 and the divisor 0.1 keeps them so, but f[7] then
    // becomes 0.1 / n, not 0.
    const float tc = std::max(0.1f, static_cast<float>(s.text));
    const float lc = static_cast<float>(std::max<int64_t>(1, s.lowDR));
    for (int d = 0; d < 4; ++d) {
        f[d] = static_cast<float>(s.tail[d]) / static_cast<float>(std::max<int64_t>(1, s.halfTail[d]));
    }
    // Float addition is not associative, so reordering these terms can change the last bit.
    f[4] = (f[1] + f[0] + f[2] + f[3]) * 0.25f;
    f[5] = lc * inv;
    f[6] = static_cast<float>(s.darkBlocks) * inv;
    f[7] = inv * tc;
    f[8] = static_cast<float>(s.boundary) / static_cast<float>(std::max<int64_t>(1, s.dark));
    f[9] = (static_cast<float>(s.range) / static_cast<float>(std::max<int64_t>(1, s.text))) * (1.0f / 255.0f);
    f[10] = (255.0f - static_cast<float>(s.lowDRMean) / lc) * (1.0f / 255.0f);
    std::vector<float> sorted(f.begin(), f.begin() + 4);
    std::sort(sorted.rbegin(), sorted.rend());
    // Mean of the three largest direction ratios over the smallest, which the descending sort puts
    // last.
    f[11] = ((sorted[1] + sorted[0] + sorted[2]) * (1.0f / 3.0f)) / std::max(0.001f, sorted[3]);
    f[12] = sorted[3];
    f[13] = sorted[0];
    f[21] = (sorted[0] - sorted[3]) / std::max(0.001f, sorted[3] + sorted[0]);
    f[14] = static_cast<float>(s.vert) / tc;
    f[15] = static_cast<float>(s.hor) / tc;
    f[16] = static_cast<float>(s.width) / tc;
    f[17] = static_cast<float>(s.height) / tc;
    f[18] = static_cast<float>(s.whiteStrokes) / tc;
    f[19] = static_cast<float>(s.whiteSpace) / tc;
    f[20] = static_cast<float>(s.suspicious) / tc;
    f[25] = static_cast<float>(s.textVar) / tc;
    f[26] = static_cast<float>(s.global) * inv;
    const float rest = static_cast<float>(n) - tc;
    // If every block is text, rest is exactly 0 and the division is skipped. f[22] to f[24] need
    // f[25] to f[27] set first.
    f[27] = rest == 0.0f ? 0.0f : static_cast<float>(s.nonText) / rest;
    f[22] = f[25] / std::max(1.0f, f[27]);
    f[23] = f[26] / std::max(1.0f, f[27]);
    f[24] = f[26] / std::max(1.0f, f[27]);
    return 0;
}

} // namespace FastQualityReference
