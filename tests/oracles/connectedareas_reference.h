// References for the connected-area tests: 8-connected components of a bitonal pixel array by flood fill,
// with the counts an area keeps, and random bitonal pixels of a chosen density.
#pragma once
#include <algorithm>
#include <vector>
#include <crt/crt.h>
#include "support/testimages.h"

namespace AreaReference {

struct CComponent {
    std::vector<std::pair<int, int>> Pixels; // (x, y), in raster order
    LObj::CRect Rect;                        // right and bottom exclusive
    int PixelCount = 0;
    int RunCount = 0;
    int VerticalOverlap = 0;                 // pixels whose upper neighbour is black
};

inline bool Black(const TestSupport::CPixels& p, int x, int y)
{
    return x >= 0 && y >= 0 && x < p.Width && y < p.Height && p.At(x, y) != 0;
}

// Components ordered by their first pixel in raster order.
inline std::vector<CComponent> FloodFill(const TestSupport::CPixels& p)
{
    std::vector<int> label(static_cast<size_t>(p.Width) * p.Height, -1);
    std::vector<CComponent> components;
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            if (!Black(p, x, y) || label[static_cast<size_t>(y) * p.Width + x] >= 0) {
                continue;
            }
            const int id = static_cast<int>(components.size());
            components.emplace_back();
            std::vector<std::pair<int, int>> stack { { x, y } };
            label[static_cast<size_t>(y) * p.Width + x] = id;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                components[id].Pixels.push_back({ cx, cy });
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx;
                        const int ny = cy + dy;
                        if (Black(p, nx, ny) && label[static_cast<size_t>(ny) * p.Width + nx] < 0) {
                            label[static_cast<size_t>(ny) * p.Width + nx] = id;
                            stack.push_back({ nx, ny });
                        }
                    }
                }
            }
        }
    }
    for (CComponent& c : components) {
        std::sort(c.Pixels.begin(), c.Pixels.end(),
            [](const auto& a, const auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
        c.Rect = LObj::CRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (const auto& [x, y] : c.Pixels) {
            c.Rect = LObj::CRect(std::min(c.Rect.left, x), std::min(c.Rect.top, y), std::max(c.Rect.right, x + 1),
                std::max(c.Rect.bottom, y + 1));
            ++c.PixelCount;
            c.RunCount += Black(p, x - 1, y) ? 0 : 1;
            c.VerticalOverlap += Black(p, x, y - 1) ? 1 : 0;
        }
    }
    return components;
}

// Black with the given chance in percent; some rows repeat the one above, so that areas also grow downwards.
inline TestSupport::CPixels RandomPixels(int width, int height, int percent, unsigned seed)
{
    crt_srand(seed);
    TestSupport::CPixels p = TestSupport::MakePixels(Image::C_BW, width, height);
    for (int y = 0; y < height; ++y) {
        const bool repeat = y > 0 && crt_rand() % 4 == 0;
        for (int x = 0; x < width; ++x) {
            p.At(x, y) = repeat ? p.At(x, y - 1) : static_cast<uint8_t>(crt_rand() % 100 < percent ? 1 : 0);
        }
    }
    return p;
}

// Black pixels inside the mask whose eight neighbours are all white become white.
inline TestSupport::CPixels RemoveIsolatedPoints(const TestSupport::CPixels& p, const TestSupport::CPixels& mask)
{
    TestSupport::CPixels out = p;
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            bool alone = Black(p, x, y) && mask.At(x, y) != 0;
            for (int dy = -1; dy <= 1 && alone; ++dy) {
                for (int dx = -1; dx <= 1 && alone; ++dx) {
                    alone = (dx == 0 && dy == 0) || !Black(p, x + dx, y + dy);
                }
            }
            if (alone) {
                out.At(x, y) = 0;
            }
        }
    }
    return out;
}

// Every component of at most size pixels whose bounding-box centre lies inside the mask becomes white.
inline TestSupport::CPixels RemoveSmallComponents(const TestSupport::CPixels& p, int size, const TestSupport::CPixels& mask)
{
    TestSupport::CPixels out = p;
    for (const CComponent& c : FloodFill(p)) {
        const int cx = (c.Rect.left + c.Rect.right) / 2;
        const int cy = (c.Rect.top + c.Rect.bottom) / 2;
        if (c.PixelCount <= size && mask.At(cx, cy) != 0) {
            for (const auto& [x, y] : c.Pixels) {
                out.At(x, y) = 0;
            }
        }
    }
    return out;
}

} // namespace AreaReference
