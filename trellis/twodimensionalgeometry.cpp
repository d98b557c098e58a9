// The normalised line through two points.
#include "twodimensionalgeometry.h"
#include <cmath>
#include <loamobj/errors.h>

namespace Trellis {
namespace Geometry {

// Takes the normal from the difference of the points, scales it to unit length and fits c through
// p1; the outputs stay untouched when a check fails.
void GetNormalizedLine(double& a, double& b, double& c, const CFPoint& p1, const CFPoint& p2)
{
    double na = p1.y - p2.y;
    double nb = p2.x - p1.x;
    if (!(std::fabs(na) + std::fabs(nb) > 1e-15)) {
        LObj::GenerateInternalError("twodimensionalgeometry", 491);
        return;
    }
    const double norm = std::sqrt(na * na + nb * nb);
    if (!(norm > 0)) {
        LObj::GenerateInternalError("twodimensionalgeometry", 37);
        return;
    }
    na /= norm;
    nb /= norm;
    a = na;
    b = nb;
    // Uses the scaled normal: (0,1) and (3,5) give -0.8, 0.6 and c = -0.6.
    c = -(na * p1.x + nb * p1.y);
}

} // namespace Geometry
} // namespace Trellis
