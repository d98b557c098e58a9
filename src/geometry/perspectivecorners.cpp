// Whether four page corners make a convex quadrangle, and corners scaled about their centre to the image's area.
#include "perspectivecorners.h"
#include <cmath>
#include "toolset/objectmodel.h"
#include "trellis/fpolygon.h"
#include "trellis/homogeneouspoint.h"

namespace Image {

// At each corner the cross product of the edge coming in and the edge going out must be at least
// 1. For the square (0,0), (10,0), (0,10), (10,10) the first corner has edges (0,-10) and (10,0),
// which give 100. Coinciding neighbours or three corners on a line give 0 and fail.
bool IsConvexQuadrangle(const LObj::CPoint corners[4])
{
    // The corners come row by row, so the last two are swapped to follow the outline. In stored
    // order the path would cross itself.
    const LObj::CPoint ring[4] = { corners[0], corners[1], corners[3], corners[2] };
    for (int i = 0; i < 4; ++i) {
        const LObj::CPoint& previous = ring[(i + 3) % 4];
        const LObj::CPoint& current = ring[i];
        const LObj::CPoint& next = ring[(i + 1) % 4];
        const int64_t d1x = int64_t(current.x) - previous.x, d1y = int64_t(current.y) - previous.y;
        const int64_t d2x = int64_t(next.x) - current.x, d2y = int64_t(next.y) - current.y;
        // Each difference needs 33 bits, so the cross product is formed in 128 bits.
        if (static_cast<__int128>(d1x) * d2y - static_cast<__int128>(d1y) * d2x < 1) {
            return false;
        }
    }
    return true;
}

void NormalizeCorners(const CSize& imageSize, LObj::CPoint corners[4])
{
    const LObj::CPoint ring[4] = { corners[0], corners[1], corners[3], corners[2] };
    const Trellis::Geometry::CFPolygon polygon{ Trellis::Geometry::CPolygon(ring, 4) };
    const double area = polygon.GetArea();
    // An area of 10000 in a 200 × 200 image gives sqrt(40000 / 10000) = 2.
    const double scale = std::sqrt(static_cast<double>(int64_t(imageSize.Width) * imageSize.Height) / area);
    // Written as a negation so that a NaN area is refused too. The test stands before the first
    // write, so the corners are either all changed or all kept.
    if (!(area > 0) || !std::isfinite(scale)) {
        return;
    }
    const CFPoint center = polygon.GetCenter();
    const int cx = RoundToInt(center.x), cy = RoundToInt(center.y);
    for (int i = 0; i < 4; ++i) {
        // With centre 50, scale 2 and width 200, x = 0 stays (0 - 50) * 2 + 100 = 0 and x = 100
        // becomes 200.
        corners[i] = LObj::CPoint(Trellis::Geometry::TruncateSaturated((corners[i].x - cx) * scale + imageSize.Width / 2),
            Trellis::Geometry::TruncateSaturated((corners[i].y - cy) * scale + imageSize.Height / 2));
    }
}

} // namespace Image
