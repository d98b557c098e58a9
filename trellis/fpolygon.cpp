// Polygons of floating-point points: mean point and fan area.
#include "fpolygon.h"
#include <cmath>

namespace Trellis {
namespace Geometry {

// Widens integer vertices into a body of its own; the mean and area only read the shared body,
// while changes go through Unique first.
CFPolygon::CFPolygon(const CPolygon& polygon) : body(new CBody())
{
    body->SetBufferSize(polygon.Size());
    for (int i = 0; i < polygon.Size(); ++i) {
        body->Add(CFPoint(polygon[i].x, polygon[i].y));
    }
}

CFPolygon::CBody& CFPolygon::Unique()
{
    // Another handle holds this body too, and writing in place would change its polygon.
    if (body->RefCount() != 1) {
        body = body->Duplicate();
    }
    return *body;
}

CFPoint CFPolygon::GetCenter() const
{
    const CBody& points = *body;
    if (points.Size() == 0) {
        LObj::GenerateInternalError("fpolygon", 30);
        return CFPoint();
    }
    double sx = 0.0, sy = 0.0;
    for (const CFPoint& p : points) {
        sx += p.x;
        sy += p.y;
    }
    return CFPoint(sx / points.Size(), sy / points.Size());
}

double CFPolygon::GetArea() const
{
    const CBody& p = *body;
    double sum = 0.0;
    for (int i = 2; i < p.Size(); ++i) {
        // Twice the signed area of one fan triangle; signs must survive until the sum so that
        // concave parts cancel. A 2 by 2 square gives 4 + 4, halved to 4.
        sum += (p[i - 1].x - p[0].x) * (p[i].y - p[0].y) - (p[i - 1].y - p[0].y) * (p[i].x - p[0].x);
    }
    return std::fabs(sum) / 2;
}

} // namespace Geometry
} // namespace Trellis
