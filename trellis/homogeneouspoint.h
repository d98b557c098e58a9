// A point in homogeneous coordinates (x, y, w), w ≥ 0, as two lines meet.
// Its integer point needs w > 1e-8: otherwise an internal error ("homogeneouspoint", 24).
#pragma once
#include <loamobj/types.h>

namespace Trellis {
namespace Geometry {

struct CHomogeneousPoint {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    CHomogeneousPoint() = default;
    CHomogeneousPoint(double x, double y, double w) : x(x), y(y), w(w) {}

    // (x / w, y / w), each rounded half away from zero and saturated at the 32-bit range, NaN to 0.
    LObj::CPoint ToPoint() const;
};

// Halves away from zero, saturated at the 32-bit range; NaN gives 0.
int RoundSaturated(double value);
// Toward zero, saturated at the 32-bit range; NaN gives 0.
int TruncateSaturated(double value);

} // namespace Geometry
} // namespace Trellis
