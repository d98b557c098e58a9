// Rounding of doubles into ints that saturates at the int limits (NaN gives 0) rather than wrapping.
#pragma once
#include <climits>
#include <cmath>

namespace Gesso {

// Halves away from zero.
inline int RoundHalfAway(double v)
{
    if (!(v == v)) {
        return 0;
    }
    const double r = v > 0 ? v + 0.5 : v - 0.5;
    return r >= double(INT_MAX) ? INT_MAX : r <= double(INT_MIN) ? INT_MIN : static_cast<int>(r);
}

// The largest int not above v.
inline int FloorToInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    const double r = std::floor(v);
    return r >= double(INT_MAX) ? INT_MAX : r <= double(INT_MIN) ? INT_MIN : static_cast<int>(r);
}

} // namespace Gesso
