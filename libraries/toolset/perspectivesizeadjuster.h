// The result size of "Image.PerspectiveRemovalTransformer" when its parameters leave it 0 × 0: the longer of each pair of opposite
// sides, the side across the less parallel pair stretched by the angle under which its vanishing point sees
// the image (or set by the aspect ratio), each side at most 32512.
#pragma once
#include <gesso/types.h>
#include <loamobj/types.h>

namespace Image {

class CPerspectiveSizeAdjuster {
public:
    // Corners top-left A, top-right B, bottom-left C, bottom-right D; a ratio not above 0 leaves the
    // stretch to the vanishing angle.
    CPerspectiveSizeAdjuster(const LObj::CPoint corners[4], const CSize& imageSize, double aspectRatio);

    CSize CalculateSize() const;

private:
    CSize AdjustWidth(const CSize& size) const;
    CSize AdjustHeight(const CSize& size) const;
    // The angle in degrees at the vanishing point of the lines p1 p2 and p3 p4 between the reference points;
    // false for parallel lines.
    bool VanishingAngle(int line, const LObj::CPoint& q1, const LObj::CPoint& q2, double& degrees) const;

    LObj::CPoint corners[4];
    CSize imageSize;
    double aspectRatio;
};

// A piecewise linear curve through (5, 1.1) and (25, 1.4), limited to [1, 3]; a in degrees.
double GetPerspectiveScaleFactor(double a);

} // namespace Image
