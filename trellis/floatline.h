// A straight line through two points, normalised (a² + b² = 1), and where two lines meet.
#pragma once
#include <gesso/types.h>
#include "homogeneouspoint.h"

namespace Trellis {
namespace Geometry {

class CFloatLine {
public:
    // Points closer than 1e-8 in |dx| + |dy| are an internal error ("geometry.floatline", 61).
    CFloatLine(const CFPoint& p1, const CFPoint& p2);
    CFloatLine(double a, double b, double c) : a(a), b(b), c(c) {}

    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

// The homogeneous point where the lines meet, the same whichever line comes first; false for lines
// that count as parallel (|a1·b2 − b1·a2| ≤ 1e-8), leaving point unchanged.
bool Intersect(const CFloatLine& l1, const CFloatLine& l2, CHomogeneousPoint& point);

} // namespace Geometry
} // namespace Trellis
