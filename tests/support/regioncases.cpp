// Region cases and masks.
#include "regioncases.h"
#include <algorithm>
#include <crt/crt.h>

namespace TestSupport {

// Makes regions inside a frame and turns regions into masks. RandomShape paints '#' on a text
// picture of the frame's size, which MakeRegion converts and places at the frame's corner. The
// order of the crt_rand calls decides the shape, so an added or moved draw changes it for every
// seed.
LObj::CPtr<Image::IRegion> RectangleInside(const LObj::CRect& frame)
{
    const int w = frame.Width();
    const int h = frame.Height();
    return MakeRectRegion(LObj::CRect(frame.left + w / 4, frame.top + h / 3, frame.right - w / 5, frame.bottom));
}

LObj::CPtr<Image::IRegion> RandomShape(const LObj::CRect& frame, unsigned seed)
{
    crt_srand(seed);
    const int w = frame.Width();
    const int h = frame.Height();
    CArt art(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    // The size checks keep an empty frame from reaching % w or % h with zero.
    for (int i = 0; w > 0 && h > 0 && i < 3; ++i) {
        const int x0 = crt_rand() % w;
        const int y0 = crt_rand() % h;
        const int x1 = std::min(w, x0 + 1 + crt_rand() % std::max(1, w / 2));
        const int y1 = std::min(h, y0 + 1 + crt_rand() % std::max(1, h / 2));
        for (int y = y0; y < y1; ++y) {
            std::fill(art[y].begin() + x0, art[y].begin() + x1, '#');
        }
    }
    for (std::string& row : art) {
        for (int x = crt_rand() % 4; x < w; x += 2 + crt_rand() % 5) {
            const int end = std::min(w, x + 1 + crt_rand() % 3);
            std::fill(row.begin() + x, row.begin() + end, '#');
            // With the loop's step the next run starts 1 to 5 pixels past end: after a run over 4
            // and 5, end is 6 and x becomes 7 to 11.
            x = end - 1;
        }
    }
    return MakeRegion(art, LObj::CPoint(frame.left, frame.top));
}

std::vector<CRegionCase> RegionCases(const LObj::CRect& frame, unsigned seed)
{
    return { { "no region", nullptr }, { "rectangle", RectangleInside(frame) }, { "shape", RandomShape(frame, seed) } };
}

CPixels RegionMask(const Image::IRegion* region, int width, int height)
{
    // Without a region the mask starts as all 1 and the loop is skipped.
    CPixels mask = MakePixels(Image::C_BW, width, height, region == nullptr ? 1 : 0);
    for (int y = 0; region != nullptr && y < height; ++y) {
        const std::vector<uint8_t> inside = ExpandLine(region->GetLine(y), width);
        std::copy(inside.begin(), inside.end(), mask.Data.begin() + static_cast<size_t>(y) * width);
    }
    return mask;
}

} // namespace TestSupport
