// The result size "Image.PerspectiveRemovalTransformer" picks when its params give 0 x 0. Width and height start as
// the longer top/bottom and left/right edge; the pair of edges that converges more was foreshortened, so the result
// side along it grows with how steeply that pair converges (or follows the aspect ratio when one is set).
// No side passes 32512.
#pragma once
#include <gesso/types.h>
#include <loamobj/types.h>

namespace Image {

class CPerspectiveSizeAdjuster {
public:
    // Corners in CPerspectiveFixer's order: top-left, top-right, bottom-left, bottom-right. With a ratio of 0 or
    // less, the convergence alone sets how much the foreshortened side grows.
    CPerspectiveSizeAdjuster(const LObj::CPoint corners[4], const CSize& imageSize, double aspectRatio);

    CSize CalculateSize() const;

private:
    CSize AdjustWidth(const CSize& size) const;
    CSize AdjustHeight(const CSize& size) const;
    // Where the two edges of one pair meet (line 0: top and bottom, 1: left and right), the angle in degrees
    // between the directions from there to q1 and to q2; false when the edges are parallel.
    bool VanishingAngle(int line, const LObj::CPoint& q1, const LObj::CPoint& q2, double& degrees) const;

    LObj::CPoint corners[4];
    CSize imageSize;
    double aspectRatio;
};

// How much a foreshortened side grows for a convergence angle a in degrees: two linear pieces joined at
// 25 degrees (1.1 at 5, 1.4 at 25), kept within 1 ... 3.
double GetPerspectiveScaleFactor(double a);

} // namespace Image
