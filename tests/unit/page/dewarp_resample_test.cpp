// Resampling of traced page lines: samples a twentieth of the mean side apart, the last vertex not among them.
#include <gtest/gtest.h>
#include "page/dewarptransformer.h"

namespace {

using namespace Image;

CDewarpPolyline Line(std::initializer_list<LObj::CPoint> points)
{
    CDewarpPolyline line;
    for (const LObj::CPoint& p : points) {
        line.Add(p);
    }
    return line;
}

std::vector<std::pair<int, int>> Points(const CDewarpPolyline& line)
{
    std::vector<std::pair<int, int>> points;
    for (const LObj::CPoint& p : line) {
        points.emplace_back(p.x, p.y);
    }
    return points;
}

TEST(DewarpResampleTest, SamplesOfTheRules)
{
    typedef std::vector<std::pair<int, int>> P;
    const struct {
        CDewarpPolyline line;
        P expected;
    } cases[] = {
        // Step 50 on 1000 × 1000: 100 pixels give k = 2.
        { Line({ { 10, 20 }, { 110, 20 } }), P{ { 10, 20 }, { 60, 20 } } },
        // The first segment's sample j = 1 is removed again; the last keeps both.
        { Line({ { 10, 20 }, { 110, 20 }, { 110, 120 } }), P{ { 10, 20 }, { 110, 20 }, { 110, 70 } } },
        // Half away from zero: 25 / 2 is 13.
        { Line({ { 0, 0 }, { -25, 51 } }), P{ { 0, 0 }, { -13, 26 } } },
        // Repeated vertices are skipped without taking another segment's sample.
        { Line({ { 10, 20 }, { 10, 20 }, { 110, 20 }, { 110, 20 } }), P{ { 10, 20 } } },
        { Line({ { 10, 20 }, { 110, 20 }, { 110, 20 }, { 210, 20 } }), P{ { 10, 20 }, { 110, 20 }, { 160, 20 } } },
        // Shorter than a step: one sample.
        { Line({ { 5, 5 }, { 7, 9 } }), P{ { 5, 5 } } },
        { Line({ { 5, 5 }, { 5, 5 } }), P{} },
    };
    for (const auto& c : cases) {
        CDewarpPolyline line = c.line;
        ResampleDewarpPolyline(line, 1000, 1000);
        EXPECT_EQ(Points(line), c.expected) << Points(c.line).size() << " points from " << c.line[0].x;
    }
}

} // namespace
