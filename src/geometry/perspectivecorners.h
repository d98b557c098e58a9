// The corners of perspective removal: the convexity test, and the normalisation that scales the quadrilateral
// to the image's area about its centre and moves it to the image's middle. Corners are P0 top-left, P1
// top-right, P2 bottom-left, P3 bottom-right.
#pragma once
#include "tesselapi.h"

namespace Image {

// Strictly convex and clockwise on the screen (y down) in the order P0, P1, P3, P2: mirror order fails.
bool IsConvexQuadrangle(const LObj::CPoint corners[4]);
// In place. A quadrilateral of no area (or a scale that is not finite) is left as it is.
void NormalizeCorners(const CSize& imageSize, LObj::CPoint corners[4]);

} // namespace Image
