// Synthetic gray pages for the binarizer's tests: a photographed page (uneven light, blur, noise, text strokes)
// and images of mixed block content. Ink densities, 0 = white; crt_rand keeps them repeatable.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include <crt/crt.h>

namespace BinarizationPages {

// A photographed page is built in three passes: a mask of text strokes, a brightness map that
// darkens the paper away from one corner and the strokes with it, and a blur with noise that is
// turned into ink. The mask stays in the page beside the ink, so a result can be compared with
// what was drawn. A second generator fills 32-pixel blocks with patterns instead. Both seed
// crt_rand themselves and then draw in a fixed order, so one more or one fewer draw changes
// everything after it.
struct CPage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Ink;
    std::vector<uint8_t> Stroke; // 1 where text was drawn, before blur and noise
};

// The value is below n, and n must not be 0, since the remainder would then be undefined.
inline int Draw(int n) { return crt_rand() % n; }

// Text lines of glyph-like strokes on paper lit from one corner, box-blurred, with noise.
inline CPage MakePhotoPage(int width, int height, unsigned seed)
{
    crt_srand(seed);
    CPage page;
    page.Width = width;
    page.Height = height;
    page.Stroke.assign(static_cast<size_t>(width) * height, 0);
    const int lineStep = std::max(8, height / 40);
    const int glyphHeight = std::max(4, lineStep / 2);
    // One line step is left free at the top and the bottom. A page of height 20 gets no text at
    // all, as 8 + 4 is not below 12.
    for (int top = lineStep; top + glyphHeight < height - lineStep; top += lineStep) {
        int x = width / 12;
        while (x < width - width / 12) {
            const int glyphs = 2 + Draw(7);
            for (int g = 0; g < glyphs && x < width - width / 12; g++) {
                // The width is 0.5 to 0.8 of the glyph height, at least 3: height 12 gives 6 to 9.
                const int glyphWidth = std::max(3, glyphHeight * (5 + Draw(4)) / 10);
                const int thick = std::max(1, glyphHeight / 6);
                for (int stroke = 0; stroke < 3; stroke++) {
                    const bool vertical = Draw(2) == 0;
                    // Both positions are drawn although a stroke uses only one of them, so each
                    // stroke takes three draws whichever way it runs.
                    const int sx = x + Draw(glyphWidth);
                    const int sy = top + Draw(glyphHeight);
                    const int x1 = vertical ? sx + thick : x + glyphWidth;
                    const int y1 = vertical ? top + glyphHeight : sy + thick;
                    // The upper bounds are cut to the page, because a glyph begun just before the
                    // right margin may reach past the edge on a narrow page.
                    for (int y = vertical ? top : sy; y < std::min(height, y1); y++) {
                        for (int xx = vertical ? sx : x; xx < std::min(width, x1); xx++) {
                            page.Stroke[static_cast<size_t>(y) * width + xx] = 1;
                        }
                    }
                }
                x += glyphWidth + std::max(1, glyphHeight / 4);
            }
            x += glyphHeight;
        }
    }
    std::vector<int> bright(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Light falls off from the top-left corner; strokes are dark ink.
            const double fx = static_cast<double>(x) / std::max(1, width);
            const double fy = static_cast<double>(y) / std::max(1, height);
            // Paper goes from 235 at the top left towards 145 at the bottom right. A stroke has a
            // quarter of the paper around it, so 58 down to about 36.
            const int paper = static_cast<int>(235 - 90 * (0.6 * fx * fx + 0.4 * fy));
            bright[static_cast<size_t>(y) * width + x] = page.Stroke[static_cast<size_t>(y) * width + x] ? paper / 4 : paper;
        }
    }
    page.Ink.resize(bright.size());
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int sum = 0;
            int count = 0;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const int yy = y + dy;
                    const int xx = x + dx;
                    // Neighbours outside the page are left out of both sum and count, so a corner
                    // is the mean of 4 pixels and borders are not darkened. The pixel itself
                    // always counts, so count is never 0.
                    if (yy >= 0 && yy < height && xx >= 0 && xx < width) {
                        sum += bright[static_cast<size_t>(yy) * width + xx];
                        count++;
                    }
                }
            }
            // The noise runs from -8 to 8. Paper of 235 becomes 227 to 243, which is stored as ink
            // 28 to 12.
            const int value = sum / count + Draw(17) - 8;
            page.Ink[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - std::min(255, std::max(0, value)));
        }
    }
    return page;
}

// Blocks of different kinds side by side: flat, noise, horizontal or vertical stripes, dark dots, gradients.
inline std::vector<uint8_t> MakeMixedImage(int width, int height, unsigned seed)
{
    crt_srand(seed);
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    // Rounded up, so a partial block at the edge has its own kind: width 33 gives 2 columns.
    const int columns = (width + 31) / 32;
    const int rows = (height + 31) / 32;
    std::vector<int> kind(static_cast<size_t>(columns) * rows);
    std::vector<int> level(kind.size());
    for (size_t i = 0; i < kind.size(); i++) {
        kind[i] = Draw(6);
        level[i] = Draw(256);
    }
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t b = static_cast<size_t>(y / 32) * columns + x / 32;
            int v = level[b];
            // Kind 0 falls to the default and stays flat at its level. With level 100, kind 2
            // alternates 155 and 100 every 3 rows, and kind 3 has 5 columns of 220 followed by 10
            // of 33. The largest stripe value is 200 + 255 / 5 = 251, so it still fits a byte.
            switch (kind[b]) {
            case 1: v = Draw(256); break;
            case 2: v = (y / 3) % 2 ? v : 255 - v; break;
            case 3: v = (x / 5) % 3 ? v / 3 : 200 + v / 5; break;
            case 4: v = Draw(40) == 0 ? 250 : v / 4; break;
            case 5: v = (x * 7 + y * 3) % 256; break;
            default: break;
            }
            ink[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
        }
    }
    return ink;
}

} // namespace BinarizationPages
