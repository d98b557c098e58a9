// Polygons of integer points: copies share one body, which a change first makes unique; up to four
// points live inside the body.
#pragma once
#include <loamobj/fastarray.h>
#include <loamobj/object.h>
#include <loamobj/types.h>

namespace Trellis {
namespace Geometry {

class CPolygon {
public:
    class CBody : public LObj::CFastArray<LObj::CPoint, 4>, public LObj::CFastObject {
    public:
        // A new body (count 0) holding the same points.
        CBody* Duplicate() const { return new CBody(*this); }
    };

    CPolygon() : body(new CBody()) {}
    CPolygon(const LObj::CPoint* points, int count) { InitFromPoints(points, count); }

    int Size() const { return body->Size(); }
    const LObj::CPoint& operator[](int i) const { return (*body)[i]; }
    void Add(const LObj::CPoint& point) { Unique().Add(point); }
    void SetAt(int i, const LObj::CPoint& point) { Unique()[i] = point; }
    // For tests of the sharing: the body the handle holds.
    const CBody* Body() const { return body.Ptr(); }

private:
    void InitFromPoints(const LObj::CPoint* points, int count);
    CBody& Unique();

    LObj::CPtr<CBody> body;
};

} // namespace Geometry
} // namespace Trellis
