// The normalised line through two points: a·x + b·y + c = 0 with a² + b² = 1, so that a·x + b·y + c is the
// signed distance from the line.
#pragma once
#include <gesso/types.h>

namespace Trellis {
namespace Geometry {

// Points closer than 1e-15 in |dx| + |dy| are an internal error ("twodimensionalgeometry", 491).
void GetNormalizedLine(double& a, double& b, double& c, const CFPoint& p1, const CFPoint& p2);

} // namespace Geometry
} // namespace Trellis
