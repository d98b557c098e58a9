// A quadrangle of floating-point points: always exactly four corners, (0, 0) when new. Public, as the pages of the
// double-page split result; the making from a polygon lives in trellis/fquadrangle.cpp.
#pragma once
#include <gesso/types.h>
#include <loamobj/fastarray.h>

namespace Trellis {
namespace Geometry {

class CFPolygon;

class CFQuadrangle {
public:
    CFQuadrangle() { points.SetSize(4); }
    // A polygon of another number of points than four is an internal error ("fquadrangle", 14).
    explicit CFQuadrangle(const CFPolygon& polygon);

    int Size() const { return points.Size(); }
    const CFPoint& operator[](int i) const { return points[i]; }
    CFPoint& operator[](int i) { return points[i]; }

private:
    LObj::CFastArray<CFPoint, 4> points;
};

} // namespace Geometry
} // namespace Trellis
