// The size pick: edge lengths and the angle at which opposite edges meet.
#include "perspectivesizeadjuster.h"
#include <algorithm>
#include <cmath>
#include "trellis/floatline.h"

namespace Image {

namespace {

// Estimates the flattened size of a quadrilateral from its corners. CalculateSize takes the longer
// edge of each opposite pair, compares how far the pairs are from parallel and passes the size to
// AdjustWidth or AdjustHeight. These call VanishingAngle, then set one side from the aspect ratio
// or from GetPerspectiveScaleFactor. Nothing changes after construction.
const int MaxSide = 32512;

// |q - p| rounded down; the squares are summed in 128 bits, so corners anywhere in int32 cannot overflow.
int SideLength(const LObj::CPoint& p, const LObj::CPoint& q)
{
    const __int128 dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

double Cosine(double ux, double uy, double vx, double vy)
{
    // A zero-length vector makes this 0 / 0, a NaN, for which the callers' comparisons are all
    // false.
    return (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
}

// Whole pixels of a side (never negative here), at most MaxSide.
int Floored(double v)
{
    // The cap is applied before the cast to int, and a NaN fails the test below and gives 0.
    const double limited = std::min(std::floor(v), static_cast<double>(MaxSide));
    return limited > 0 ? static_cast<int>(limited) : 0;
}

} // namespace

CPerspectiveSizeAdjuster::CPerspectiveSizeAdjuster(const LObj::CPoint points[4], const CSize& size, double ratio)
    : imageSize(size), aspectRatio(ratio > 0 ? ratio : 0.0)
{
    std::copy(points, points + 4, corners);
}

CSize CPerspectiveSizeAdjuster::CalculateSize() const
{
    const LObj::CPoint &a = corners[0], &b = corners[1], &c = corners[2], &d = corners[3];
    const int top = SideLength(a, b), bottom = SideLength(c, d), left = SideLength(a, c), right = SideLength(b, d);
    const CSize initial(std::max(top, bottom), std::max(left, right));
    // Opposite edges of equal whole-pixel length are taken as free of perspective, so no angle is
    // needed.
    if (top == bottom && left == right) {
        return initial;
    }
    // Both edges of a pair are taken in the same direction, so parallel edges give 1 and a wider
    // angle gives less.
    const double cosTopBottom = Cosine(double(b.x) - a.x, double(b.y) - a.y, double(d.x) - c.x, double(d.y) - c.y);
    const double cosLeftRight = Cosine(double(a.x) - c.x, double(a.y) - c.y, double(b.x) - d.x, double(b.y) - d.y);
    // The larger cosine belongs to the more parallel pair. If that is top and bottom, the left and
    // right edges converge more and the height is adjusted; a tie also goes to the height.
    return cosTopBottom >= cosLeftRight ? AdjustHeight(initial) : AdjustWidth(initial);
}

bool CPerspectiveSizeAdjuster::VanishingAngle(int line, const LObj::CPoint& q1, const LObj::CPoint& q2,
    double& degrees) const
{
    // 0 pairs the top and bottom edges, 1 the left and right ones.
    const LObj::CPoint& p1 = corners[0];
    const LObj::CPoint& p2 = corners[line == 0 ? 1 : 2];
    const LObj::CPoint& p3 = corners[line == 0 ? 2 : 1];
    const LObj::CPoint& p4 = corners[3];
    const Trellis::Geometry::CFloatLine first(CFPoint(p1.x, p1.y), CFPoint(p2.x, p2.y));
    const Trellis::Geometry::CFloatLine second(CFPoint(p3.x, p3.y), CFPoint(p4.x, p4.y));
    Trellis::Geometry::CHomogeneousPoint meeting;
    if (!Trellis::Geometry::Intersect(first, second, meeting)) {
        return false;
    }
    const LObj::CPoint v = meeting.ToPoint();
    double angle = 0.0;
    // From a meeting point that coincides with q1 or q2 there is no direction to measure, so the
    // angle stays 0.
    if (v != q1 && v != q2) {
        const double c = Cosine(double(q1.x) - v.x, double(q1.y) - v.y, double(q2.x) - v.x, double(q2.y) - v.y);
        // Keeps acos inside its domain; at the ends and for NaN the angle is 0.
        angle = c > -1 && c < 1 ? std::acos(c) : 0.0;
    }
    degrees = angle * 57.29577951308232;
    return true;
}

CSize CPerspectiveSizeAdjuster::AdjustWidth(const CSize& size) const
{
    double degrees = 0.0;
    // The angle is the one that the image's vertical middle line spans, seen from the meeting
    // point.
    if (!VanishingAngle(0, LObj::CPoint(imageSize.Width / 2, imageSize.Height), LObj::CPoint(imageSize.Width / 2, 0), degrees)) {
        return size;
    }
    const int height = std::min(size.Height, MaxSide);
    // The ratio is width over height: height 1000 at 0.7 gives 700. Without one, 15 degrees gives
    // the factor 1.25, so 800 becomes 1000.
    const double width = aspectRatio > 0 ? height * aspectRatio : GetPerspectiveScaleFactor(degrees) * size.Width;
    return CSize(Floored(width), height);
}

CSize CPerspectiveSizeAdjuster::AdjustHeight(const CSize& size) const
{
    double degrees = 0.0;
    if (!VanishingAngle(1, LObj::CPoint(imageSize.Width / 2 + 1000, imageSize.Height),
            LObj::CPoint(imageSize.Width / 2 - 1000, 0), degrees)) {
        return size;
    }
    const int width = std::min(size.Width, MaxSide);
    const double height = aspectRatio > 0 ? width / aspectRatio : GetPerspectiveScaleFactor(degrees) * size.Height;
    return CSize(width, Floored(height));
}

double GetPerspectiveScaleFactor(double a)
{
    // The two lines meet at 25 degrees, where both give 1.4. An angle of 45 gives 20 * 0.06 + 1.4
    // = 2.6, and 0 gives 1.025.
    const double factor = a > 25 ? (a - 25) * 0.06000000000000001 + 1.4 : (a - 5) * 0.014999999999999993 + 1.1;
    return std::min(std::max(factor, 1.0), 3.0);
}

} // namespace Image
