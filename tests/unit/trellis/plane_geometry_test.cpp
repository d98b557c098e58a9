// Plane geometry: shared polygon bodies, area and mean point, both line forms and where lines meet.
#include <cmath>
#include <gtest/gtest.h>
#include "testreports.h"
#include "trellis/floatline.h"
#include "trellis/fpolygon.h"
#include "trellis/twodimensionalgeometry.h"

namespace {

using namespace Trellis::Geometry;

// Points go in one at a time and in list order, so the list also sets the direction in which the
// outline is walked.
CFPolygon FPolygonOf(std::initializer_list<CFPoint> points)
{
    CFPolygon polygon;
    for (const CFPoint& p : points) {
        polygon.Add(p);
    }
    return polygon;
}

// Follows one body through copy on write: shared after the copy, split by the first change, then
// changed in place once a single handle is left.
TEST(PlaneGeometryTest, CopiesShareOneBodyUntilOneOfThemChanges)
{
    const LObj::CPoint points[] = { { 0, 0 }, { 4, 0 }, { 4, 2 } };
    CPolygon original(points, 3);
    CPolygon copy = original;
    EXPECT_EQ(original.Body(), copy.Body());
    EXPECT_EQ(2, original.Body()->RefCount());
    // The write must give the copy a body of its own first. Otherwise the original's point 1 would
    // move from x = 4 to x = 5 as well.
    copy.SetAt(1, LObj::CPoint(5, 0));
    EXPECT_NE(original.Body(), copy.Body());
    EXPECT_EQ(4, original[1].x);
    EXPECT_EQ(5, copy[1].x);
    EXPECT_EQ(1, original.Body()->RefCount());
    // A lone handle changes its own body in place.
    const CPolygon::CBody* body = copy.Body();
    copy.Add(LObj::CPoint(0, 2));
    EXPECT_EQ(body, copy.Body());
}

TEST(PlaneGeometryTest, FourPointsLiveInsideTheBodyAndMoreGoToTheHeap)
{
    CFPolygon polygon;
    for (int i = 0; i < 4; ++i) {
        polygon.Add(CFPoint(i, i));
    }
    // Addresses are compared as bytes: a first point lying within the body's own sizeof range
    // shows that the points are stored inline and not in a separate block.
    const auto* inside = reinterpret_cast<const unsigned char*>(polygon.Body());
    const auto* first = reinterpret_cast<const unsigned char*>(&polygon[0]);
    EXPECT_TRUE(first >= inside && first < inside + sizeof(CFPolygon::CBody));
    polygon.Add(CFPoint(9, 9));
    EXPECT_EQ(5, polygon.Size());
    EXPECT_EQ(9.0, polygon[4].x);
    EXPECT_EQ(8, polygon.Body()->BufferSize()); // 4 + max(1, max(2, 4))
    CFPolygon copy = polygon;
    // Both handles share five points here, so this write makes the duplicate whose buffer is
    // measured next; the source polygon keeps its point 0.
    copy.SetAt(0, CFPoint(-1, -1));
    EXPECT_EQ(5, copy.Body()->BufferSize()); // the duplicate takes exactly what it holds
    EXPECT_EQ(0.0, polygon[0].x);
}

TEST(PlaneGeometryTest, AreaAndCenter)
{
    struct CCase {
        std::initializer_list<CFPoint> Points;
        double Area;
    };
    // The first two cases walk the same unit square in opposite directions and both expect 1, so
    // the area carries no sign. Two points enclose nothing and give 0 without an error.
    const CCase cases[] = {
        { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, 1.0 },
        { { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }, 1.0 },
        { { { 0, 0 }, { 5, 5 } }, 0.0 },
        { { { 0, 0 }, { 4, 0 }, { 4, 2 } }, 4.0 },
        { { { 120, 80 }, { 2380, 160 }, { 2440, 3380 }, { 60, 3420 } }, 7609600.0 },
    };
    for (const CCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.Area, FPolygonOf(c.Points).GetArea());
    }
    // The mean of the corners: (0 + 4 + 4) / 3 and (0 + 0 + 2) / 3. In a triangle this is also the
    // centroid of the area, so the case does not tell the two apart.
    const CFPoint center = FPolygonOf({ { 0, 0 }, { 4, 0 }, { 4, 2 } }).GetCenter();
    EXPECT_DOUBLE_EQ(8.0 / 3, center.x);
    EXPECT_DOUBLE_EQ(2.0 / 3, center.y);
    // An empty polygon has no mean point, so this is reported as an error and no default point is
    // returned.
    EXPECT_INTERNAL_ERROR(CFPolygon().GetCenter(), "fpolygon", 30);
}

TEST(PlaneGeometryTest, FloatPolygonFromIntegerPolygon)
{
    const LObj::CPoint points[] = { { 0, 0 }, { 3, 0 }, { 3, -7 } };
    const CFPolygon polygon{ CPolygon(points, 3) };
    ASSERT_EQ(3, polygon.Size());
    EXPECT_EQ(CFPoint(3, -7), polygon[2]);
    // Half of 3 * 7; the negative y leaves the area positive.
    EXPECT_DOUBLE_EQ(10.5, polygon.GetArea());
}

TEST(PlaneGeometryTest, BothLineFormsGiveTheNormalisedLine)
{
    struct CCase {
        CFPoint P1, P2;
        double A, B, C;
    };
    // With d = P2 - P1, the line is a = -d.y / |d|, b = d.x / |d|, c = -(a * P1.x + b * P1.y). For
    // (0, 0) to (3, 4) the length is 5, which gives -0.8, 0.6 and 0. Swapping the points would
    // flip all the signs.
    const CCase cases[] = {
        { { 0, 0 }, { 2, 0 }, 0, 1, 0 },
        { { 1, 1 }, { 1, 5 }, -1, 0, 1 },
        { { 0, 0 }, { 3, 4 }, -0.8, 0.6, 0 },
    };
    for (const CCase& c : cases) {
        // Start values that no case expects, so an output left unwritten shows up.
        double a = 9, b = 9, k = 9;
        GetNormalizedLine(a, b, k, c.P1, c.P2);
        const CFloatLine line(c.P1, c.P2);
        EXPECT_DOUBLE_EQ(c.A, a);
        EXPECT_DOUBLE_EQ(c.A, line.a);
        EXPECT_DOUBLE_EQ(c.B, b);
        EXPECT_DOUBLE_EQ(c.B, line.b);
        EXPECT_NEAR(c.C, k, 1e-15);
        EXPECT_NEAR(c.C, line.c, 1e-15);
        // a·x + b·y + c is the signed distance.
        EXPECT_NEAR(0.0, line.a * c.P2.x + line.b * c.P2.y + line.c, 1e-12);
    }
}

TEST(PlaneGeometryTest, LineThresholds)
{
    double a, b, c;
    // Equal points give no direction to normalise, and both forms refuse them.
    EXPECT_INTERNAL_ERROR(GetNormalizedLine(a, b, c, CFPoint(1, 1), CFPoint(1, 1)), "twodimensionalgeometry", 491);
    EXPECT_INTERNAL_ERROR(CFloatLine(CFPoint(1, 1), CFPoint(1, 1)), "geometry.floatline", 61);
    // 1e-9 apart: above the first form's threshold, below the second's.
    EXPECT_NO_REPORT(GetNormalizedLine(a, b, c, CFPoint(0, 0), CFPoint(1e-9, 0)));
    // Even at this tiny distance the result has unit length: 1e-9 / 1e-9 = 1. The next check shows
    // the other form refusing the same points, so the two are not interchangeable for very short
    // segments.
    EXPECT_DOUBLE_EQ(1.0, b);
    EXPECT_INTERNAL_ERROR(CFloatLine(CFPoint(0, 0), CFPoint(1e-9, 0)), "geometry.floatline", 61);
}

TEST(PlaneGeometryTest, LinesMeetWhicheverComesFirst)
{
    const CFloatLine y0(CFPoint(0, 0), CFPoint(2, 0));
    const CFloatLine x3(CFPoint(3, 0), CFPoint(3, 5));
    // The lines are (0, 1, 0) and (-1, 0, 3). Their plain cross product has w = 1 in one order and
    // -1 in the other, yet w must come out positive both times.
    for (const auto& pair : { std::make_pair(y0, x3), std::make_pair(x3, y0) }) {
        CHomogeneousPoint p;
        ASSERT_TRUE(Intersect(pair.first, pair.second, p));
        EXPECT_GT(p.w, 0);
        EXPECT_EQ(LObj::CPoint(3, 0), p.ToPoint());
    }
    // The sevens are markers: for parallel lines Intersect returns false and must leave its output
    // alone.
    CHomogeneousPoint untouched(7, 7, 7);
    EXPECT_FALSE(Intersect(y0, CFloatLine(CFPoint(0, 1), CFPoint(5, 1)), untouched));
    EXPECT_EQ(7.0, untouched.x);
}

TEST(PlaneGeometryTest, HomogeneousPointsRoundHalfAwayAndSaturate)
{
    struct CCase {
        CHomogeneousPoint Point;
        LObj::CPoint Expected;
    };
    // 5 / 2 = 2.5 rounds to 3 and -2.5 to -3, while 2.45 rounds to 2. Values beyond the int range
    // stop at its ends, and a NaN coordinate becomes 0 without disturbing the other one.
    const CCase cases[] = {
        { { 5, -5, 2 }, { 3, -3 } },
        { { 4.9, -4.9, 2 }, { 2, -2 } },
        { { 1e300, -1e300, 1 }, { INT32_MAX, INT32_MIN } },
        { { NAN, 1, 1 }, { 0, 1 } },
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(c.Expected, c.Point.ToPoint());
    }
    EXPECT_INTERNAL_ERROR(CHomogeneousPoint(1, 1, 1e-8).ToPoint(), "homogeneouspoint", 24);
    // NaN fails every ordered comparison, so a test that only asks whether w is too small would
    // let it through to the division.
    EXPECT_INTERNAL_ERROR(CHomogeneousPoint(1, 1, NAN).ToPoint(), "homogeneouspoint", 24);
}

} // namespace
