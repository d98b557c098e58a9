// Homogeneous points and their integer points.
#include "homogeneouspoint.h"
#include <cmath>
#include <cstdint>
#include <loamobj/errors.h>

namespace Trellis {
namespace Geometry {

int RoundSaturated(double value)
{
    const double rounded = std::round(value);
    if (!(rounded > -2147483648.0)) {
        return rounded == rounded ? INT32_MIN : 0;
    }
    if (!(rounded < 2147483647.0)) {
        return INT32_MAX;
    }
    return static_cast<int>(rounded);
}

LObj::CPoint CHomogeneousPoint::ToPoint() const
{
    if (!(w > 1e-8)) {
        LObj::GenerateInternalError("homogeneouspoint", 24);
        return LObj::CPoint();
    }
    return LObj::CPoint(RoundSaturated(x / w), RoundSaturated(y / w));
}

} // namespace Geometry
} // namespace Trellis
