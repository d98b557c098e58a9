// Images of mixed block content for the binarizer's tests (its pages are the scan-like ones of
// support/scanpages.h). Ink densities, 0 = white; crt_rand keeps them repeatable.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include <crt/crt.h>

namespace BinarizationBlocks {

inline int Draw(int n) { return crt_rand() % n; }

// Blocks of different kinds side by side: flat, noise, horizontal or vertical stripes, dark dots, gradients.
inline std::vector<uint8_t> MakeMixedImage(int width, int height, unsigned seed)
{
    crt_srand(seed);
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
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

} // namespace BinarizationBlocks
