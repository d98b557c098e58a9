// Polygons of floating-point points, shared and copy-on-write as CPolygon, with their mean point and area.
// The mean point of a polygon without points is an internal error ("fpolygon", 30).
#pragma once
#include <gesso/types.h>
#include "polygon.h"

namespace Trellis {
namespace Geometry {

class CFPolygon {
public:
    class CBody : public LObj::CFastArray<CFPoint, 4>, public LObj::CFastObject {
    public:
        CBody* Duplicate() const { return new CBody(*this); }
    };

    CFPolygon() : body(new CBody()) {}
    explicit CFPolygon(const CPolygon& polygon);

    int Size() const { return body->Size(); }
    const CFPoint& operator[](int i) const { return (*body)[i]; }
    void Add(const CFPoint& point) { Unique().Add(point); }
    void SetAt(int i, const CFPoint& point) { Unique()[i] = point; }
    const CBody* Body() const { return body.Ptr(); }

    // The mean of the vertices, not the centroid of the enclosed area.
    CFPoint GetCenter() const;
    // The enclosed area of a simple polygon, either orientation; 0 below 3 vertices.
    double GetArea() const;

private:
    CBody& Unique();

    LObj::CPtr<CBody> body;
};

} // namespace Geometry
} // namespace Trellis
