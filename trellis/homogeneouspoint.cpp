// Homogeneous points and their integer points.
#include "homogeneouspoint.h"
#include <cmath>
#include <cstdint>
#include <loamobj/errors.h>

namespace Trellis {
namespace Geometry {

// Turns homogeneous points into integer ones by dividing, rounding, then clamping before the cast,
// since casting an out-of-range double to int is undefined.
int TruncateSaturated(double value)
{
    if (!(value > -2147483648.0)) {
        // NaN fails the comparison above and is the only value unequal to itself.
        return value == value ? INT32_MIN : 0;
    }
    if (!(value < 2147483647.0)) {
        return INT32_MAX;
    }
    return static_cast<int>(value);
}

int RoundSaturated(double value)
{
    return TruncateSaturated(std::round(value));
}

LObj::CPoint CHomogeneousPoint::ToPoint() const
{
    // Negative and NaN w stop here as well.
    if (!(w > 1e-8)) {
        LObj::GenerateInternalError("homogeneouspoint", 24);
        return LObj::CPoint();
    }
    return LObj::CPoint(RoundSaturated(x / w), RoundSaturated(y / w));
}

} // namespace Geometry
} // namespace Trellis
