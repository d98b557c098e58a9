// The regions a transformer that takes one is tested with: none, a rectangle, a random shape; and a region as
// a pixel mask, for references.
#pragma once
#include <string>
#include <vector>
#include <gesso/gesso.h>
#include "testimages.h"

namespace TestSupport {

struct CRegionCase {
    std::string Name;                  // "no region", "rectangle" or "shape", for traces
    LObj::CPtr<Image::IRegion> Region; // null for no region
};

// Inside the frame: no region; a rectangle a quarter of the width in from the left, a fifth from the right and a
// third of the height down, to the frame's bottom; and a shape (rectangles united with scattered runs of one to
// three pixels, so that lines hold many runs of all lengths), drawn with crt_rand from the seed.
std::vector<CRegionCase> RegionCases(const LObj::CRect& frame, unsigned seed);
inline std::vector<CRegionCase> RegionCases(int width, int height, unsigned seed)
{
    return RegionCases(LObj::CRect(0, 0, width, height), seed);
}
// The rectangle and the shape alone.
LObj::CPtr<Image::IRegion> RectangleInside(const LObj::CRect& frame);
LObj::CPtr<Image::IRegion> RandomShape(const LObj::CRect& frame, unsigned seed);

// A bitonal width x height mask, 1 inside the region; all 1 for no region.
CPixels RegionMask(const Image::IRegion* region, int width, int height);

} // namespace TestSupport
