// A reference of the frame remover from its steps on a pixel array: the near-white pixels' 8-connected areas by
// flood fill, the large ones made one mask, its 4-connected holes inside its bounding box filled, then
// brute-force rectangular openings (outside the image counts as outside the set) of the mask and of the rest.
#pragma once
#include <cmath>
#include <vector>
#include "connectedareas_reference.h"

namespace FrameReference {

typedef std::vector<uint8_t> CMask; // 1 = in the set, row after row

inline int Round(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

// Every pixel of the window (2dx + 1) x (2dy + 1) in the set (erode) or any of them (dilate).
inline CMask Window(const CMask& m, int w, int h, int dx, int dy, bool erode)
{
    CMask out(m.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool all = true;
            bool any = false;
            for (int v = y - dy; v <= y + dy; ++v) {
                for (int u = x - dx; u <= x + dx; ++u) {
                    const bool in = u >= 0 && v >= 0 && u < w && v < h && m[static_cast<size_t>(v) * w + u] != 0;
                    all = all && in;
                    any = any || in;
                }
            }
            out[static_cast<size_t>(y) * w + x] = erode ? all : any;
        }
    }
    return out;
}

inline CMask Open(const CMask& m, int w, int h, int dx, int dy)
{
    return Window(Window(m, w, h, dx, dy, true), w, h, dx, dy, false);
}

// Background pixels of 4-connected background areas inside the bounding box that do not reach its border.
inline void FillHoles(CMask& m, int w, int h)
{
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (m[static_cast<size_t>(y) * w + x]) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return;
    }
    std::vector<uint8_t> seen(m.size(), 0);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (m[i] || seen[i]) {
                continue;
            }
            std::vector<std::pair<int, int>> stack { { x, y } }, area;
            seen[i] = 1;
            bool border = false;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                area.push_back({ cx, cy });
                border = border || cx == left || cx == right || cy == top || cy == bottom;
                const int nx[] = { cx - 1, cx + 1, cx, cx };
                const int ny[] = { cy, cy, cy - 1, cy + 1 };
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < left || nx[k] > right || ny[k] < top || ny[k] > bottom) {
                        continue;
                    }
                    const size_t j = static_cast<size_t>(ny[k]) * w + nx[k];
                    if (!m[j] && !seen[j]) {
                        seen[j] = 1;
                        stack.push_back({ nx[k], ny[k] });
                    }
                }
            }
            if (!border) {
                for (const auto& [ax, ay] : area) {
                    m[static_cast<size_t>(ay) * w + ax] = 1;
                }
            }
        }
    }
}

// The pixels to whiten, from the source's black pixels (ink of 10 or more; bitonal black).
inline CMask Frame(const TestSupport::CPixels& black)
{
    const int w = black.Width, h = black.Height;
    TestSupport::CPixels paper = TestSupport::MakePixels(0, w, h, 0);
    for (size_t i = 0; i < paper.Data.size(); ++i) {
        paper.Data[i] = black.Data[i] ? 0 : 1;
    }
    const int minimum = Round(0.15 * w * h);
    CMask page(static_cast<size_t>(w) * h, 0);
    for (const AreaReference::CComponent& c : AreaReference::FloodFill(paper)) {
        if (c.PixelCount >= minimum) {
            for (const auto& [x, y] : c.Pixels) {
                page[static_cast<size_t>(y) * w + x] = 1;
            }
        }
    }
    FillHoles(page, w, h);
    page = Open(page, w, h, 10, 10);
    CMask rest(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        rest[i] = !page[i];
    }
    const CMask thick = Open(rest, w, h, Round(0.1 * w), Round(0.1 * h));
    for (size_t i = 0; i < rest.size(); ++i) {
        rest[i] = rest[i] && !thick[i];
    }
    return rest;
}

// The source with the frame painted white: bitonal 0, gray ink 0, RGB 255.
inline TestSupport::CPixels Remove(const TestSupport::CPixels& source)
{
    TestSupport::CPixels black = TestSupport::MakePixels(0, source.Width, source.Height, 0);
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            // RGB pages of the tests are neutral, so the inverted luma is 255 minus any channel.
            const int ink = source.Colority == Image::C_RGB ? 255 - source.At(x, y) : source.At(x, y);
            black.At(x, y) = source.Colority == Image::C_BW ? source.At(x, y) : ink >= 10;
        }
    }
    const CMask frame = Frame(black);
    TestSupport::CPixels out = source;
    const uint8_t white = source.Colority == Image::C_RGB ? 255 : 0;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            if (frame[static_cast<size_t>(y) * source.Width + x]) {
                for (int c = 0; c < source.Channels(); ++c) {
                    out.At(x, y, c) = white;
                }
            }
        }
    }
    return out;
}

} // namespace FrameReference
