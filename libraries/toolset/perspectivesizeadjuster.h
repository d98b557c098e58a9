// The page-flattening result's size when none is given. Width and height start as the longer top/bottom and
// left/right edge; the pair whose edges meet at the wider angle was seen more at a slant, so the side along it is
// lengthened by that angle (or set by the aspect ratio when one is given). No side passes 32512.
#pragma once
#include <gesso/types.h>
#include <loamobj/types.h>

namespace Image {

class CPerspectiveSizeAdjuster {
public:
    // Corners top-left, top-right, bottom-left, bottom-right, as the fixer takes them. With a ratio of 0 or less,
    // the angle alone sets how much the slanted side is lengthened.
    CPerspectiveSizeAdjuster(const LObj::CPoint corners[4], const CSize& imageSize, double aspectRatio);

    CSize CalculateSize() const;

private:
    CSize AdjustWidth(const CSize& size) const;
    CSize AdjustHeight(const CSize& size) const;
    // Where the two edges of one pair meet (0: top and bottom, 1: left and right), the angle in degrees between
    // the directions from there to q1 and to q2; false when the edges are parallel.
    bool VanishingAngle(int line, const LObj::CPoint& q1, const LObj::CPoint& q2, double& degrees) const;

    LObj::CPoint corners[4];
    CSize imageSize;
    double aspectRatio;
};

// The lengthening factor for an angle a in degrees between two edges: linear below and above 25 degrees
// (1.1 at 5, 1.4 at 25), clamped to 1 ... 3.
double GetPerspectiveScaleFactor(double a);

} // namespace Image
