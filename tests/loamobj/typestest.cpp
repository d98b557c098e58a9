// Rectangles and points.
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>

namespace {

using LObj::CPoint;
using LObj::CRect;

TEST(TypesTest, RectangleMeasures)
{
    // Right and bottom are exclusive: the width is 10 - 2 = 8, the height 7 - 3 = 4 and the area
    // 32.
    const CRect r(2, 3, 10, 7);
    EXPECT_EQ(r.Width(), 8);
    EXPECT_EQ(r.Height(), 4);
    EXPECT_EQ(r.Area(), 32);
    EXPECT_FALSE(r.IsEmpty());
    // The default, no width, no height, and a right side left of the left one. The last would have
    // an area of -1 * 9, but it counts as 0.
    for (const CRect& empty : {CRect(), CRect(5, 0, 5, 9), CRect(0, 5, 9, 5), CRect(6, 0, 5, 9)}) {
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty.Area(), 0);
    }
    EXPECT_TRUE(r.Contains(CPoint(2, 3)));
    EXPECT_FALSE(r.Contains(CPoint(10, 3)));
    EXPECT_FALSE(r.Contains(CPoint(2, 7)));
}

TEST(TypesTest, RectangleOperations)
{
    // Inclusion compares coordinates and gives empty rectangles no special treatment: 0, 0, 0, 0
    // lies within this one but not within the one that starts at 1, 1.
    EXPECT_TRUE(CRect(0, 0, 5, 5).IncludesRect(CRect()));
    EXPECT_TRUE(CRect(0, 0, 5, 5).IncludesRect(CRect(0, 0, 5, 5)));
    EXPECT_FALSE(CRect(0, 0, 5, 5).IncludesRect(CRect(0, 0, 6, 5)));
    EXPECT_FALSE(CRect(1, 1, 5, 5).IncludesRect(CRect()));

    CRect a(0, 0, 10, 10);
    EXPECT_EQ(a.Intersect(CRect(5, 2, 20, 8)), CRect(5, 2, 10, 8));
    CRect apart(0, 0, 2, 2);
    // Taking the inner sides would give 5, 5, 2, 2; an empty result is reset to zeros.
    EXPECT_EQ(apart.Intersect(CRect(5, 5, 8, 8)), CRect());
    CRect u(0, 0, 2, 2);
    EXPECT_EQ(u.Union(CRect(5, 1, 8, 9)), CRect(0, 0, 8, 9));
    // An empty rectangle adds nothing, however far away. The expected value also shows that the
    // first Union changed u in place.
    EXPECT_EQ(u.Union(CRect(100, 100, 100, 200)), CRect(0, 0, 8, 9));
    CRect fromEmpty;
    EXPECT_EQ(fromEmpty.Union(CRect(3, 4, 5, 6)), CRect(3, 4, 5, 6));

    CRect d(0, 0, 10, 10);
    // Each side moves inwards: 0 + 2, 0 + 3, 10 - 2, 10 - 3.
    d.Deflate(2, 3);
    EXPECT_EQ(d, CRect(2, 3, 8, 7));
    d.Inflate(2, 3);
    EXPECT_EQ(d, CRect(0, 0, 10, 10));
    d.Offset(-1, 4);
    EXPECT_EQ(d, CRect(-1, 4, 9, 14));
    EXPECT_NE(d, CRect(0, 0, 10, 10));
}

TEST(TypesTest, Points)
{
    EXPECT_EQ(CPoint(), CPoint(0, 0));
    EXPECT_EQ(CPoint(1, 2) + CPoint(3, -5), CPoint(4, -3));
    EXPECT_EQ(CPoint(1, 2) - CPoint(3, -5), CPoint(-2, 7));
    EXPECT_NE(CPoint(1, 2), CPoint(2, 1));
}

} // namespace
