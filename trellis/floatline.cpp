// Normalised lines through two points and their intersection.
#include "floatline.h"
#include <cmath>
#include <loamobj/errors.h>

namespace Trellis {
namespace Geometry {

// Builds lines a·x + b·y + c = 0 with a unit normal, then crosses two coefficient triples to get
// their meeting point in homogeneous form, leaving the division by w to the caller.
CFloatLine::CFloatLine(const CFPoint& p1, const CFPoint& p2)
{
    const double na = p1.y - p2.y;
    const double nb = p2.x - p1.x;
    // Negated so that NaN coordinates fail too.
    if (!(std::fabs(na) + std::fabs(nb) > 1e-8)) {
        LObj::GenerateInternalError("geometry.floatline", 61);
        return;
    }
    const double nc = -(na * p1.x + nb * p1.y);
    const double norm = std::sqrt(na * na + nb * nb);
    if (!(norm > 0)) {
        LObj::GenerateInternalError("geometry.floatline", 345);
        return;
    }
    const double scale = 1 / norm;
    a = na * scale;
    b = nb * scale;
    c = nc * scale;
}

bool Intersect(const CFloatLine& l1, const CFloatLine& l2, CHomogeneousPoint& point)
{
    const double w = l1.a * l2.b - l1.b * l2.a;
    if (!(std::fabs(w) > 1e-8)) {
        return false;
    }
    const double x = l1.b * l2.c - l1.c * l2.b;
    const double y = l1.c * l2.a - l1.a * l2.c;
    // Negating all three keeps the same point and makes w positive, as ToPoint needs: x = 2 and y
    // = 3 give (2, 3, 1) in either order.
    point = w < 0 ? CHomogeneousPoint(-x, -y, -w) : CHomogeneousPoint(x, y, w);
    return true;
}

} // namespace Geometry
} // namespace Trellis
