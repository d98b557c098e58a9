// A quadrangle of floating-point points.
#include "fquadrangle.h"
#include "fpolygon.h"

namespace Trellis {
namespace Geometry {

CFQuadrangle::CFQuadrangle(const CFPolygon& polygon)
{
    if (polygon.Size() != 4) {
        LObj::GenerateInternalError("fquadrangle", 14);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        points.Add(polygon[i]);
    }
}

} // namespace Geometry
} // namespace Trellis
