// Polygons of integer points.
#include "polygon.h"

namespace Trellis {
namespace Geometry {

// Fills a fresh body from a point array, reserving room first, and detaches a shared body before a
// change.
void CPolygon::InitFromPoints(const LObj::CPoint* points, int count)
{
    body = new CBody();
    body->SetBufferSize(count);
    for (int i = 0; i < count; ++i) {
        body->Add(points[i]);
    }
}

CPolygon::CBody& CPolygon::Unique()
{
    // Sole holders skip the copy.
    if (body->RefCount() != 1) {
        body = body->Duplicate();
    }
    return *body;
}

} // namespace Geometry
} // namespace Trellis
