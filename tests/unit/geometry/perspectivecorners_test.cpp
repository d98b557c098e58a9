// The corners of perspective removal and the size adjuster: convexity, normalisation, sizes and the scale curve.
#include <cmath>
#include <gtest/gtest.h>
#include "geometry/perspectivecorners.h"
#include "geometry/perspectiveremovalparams.h"
#include "geometry/perspectiveremovaltransformer.h"
#include "support/testsupport.h"
#include "toolset/perspectivesizeadjuster.h"

using namespace TestSupport;

namespace {

// Runs the corner routines over tables of four points and compares the results with values worked
// out by hand. The points come in the order top left, top right, bottom left, bottom right, not
// around the outline, and the results depend on that order. The tables feed the convexity test,
// the normalisation and the size adjuster as raw arrays, while the last test passes corners
// through the removal parameters to see which size the fixer takes.
typedef std::vector<LObj::CPoint> CCorners;

TEST(PerspectiveCornersTest, ConvexityTest)
{
    struct CCase {
        const char* Name;
        CCorners Corners;
        bool Convex;
    };
    // Convexity includes the order of the points: "mirror order" and "crossed" use the corners of
    // a good rectangle, but swap left and right or list them around the outline. In "reflex
    // corner" the point (30, 30) lies inside the triangle of the other three. In "extreme" the
    // sides are 2^32 - 1 long and a product of two of them exceeds a signed 64-bit integer, so the
    // calculation needs more range than that.
    const CCase cases[] = {
        { "fresh", { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } }, false },
        { "rectangle", { { 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 } }, true },
        { "photo", { { 120, 80 }, { 2380, 160 }, { 60, 3420 }, { 2440, 3380 } }, true },
        { "mirror order", { { 100, 0 }, { 0, 0 }, { 100, 50 }, { 0, 50 } }, false },
        { "collinear", { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } }, false },
        { "three in a line", { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 5, 0 } }, false },
        { "reflex corner", { { 0, 0 }, { 100, 0 }, { 0, 100 }, { 30, 30 } }, false },
        { "crossed", { { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, false },
        { "extreme", { { INT32_MIN, INT32_MIN }, { INT32_MAX, INT32_MIN }, { INT32_MIN, INT32_MAX }, { INT32_MAX, INT32_MAX } }, true },
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(c.Convex, Image::IsConvexQuadrangle(c.Corners.data())) << c.Name;
    }
}

TEST(PerspectiveCornersTest, NormalisationScalesToTheImageAboutTheCentre)
{
    CCorners corners = { { 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 } };
    // The array is changed in place. The factor is 4 in both directions, 400 / 100 and 200 / 50,
    // so (100, 50) moves to (400, 200).
    Image::NormalizeCorners(CSize(400, 200), corners.data());
    EXPECT_EQ((CCorners{ { 0, 0 }, { 400, 0 }, { 0, 200 }, { 400, 200 } }), corners);
    // No area: left as it is, so that the fixer becomes the identity.
    CCorners flat = { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } };
    Image::NormalizeCorners(CSize(400, 200), flat.data());
    EXPECT_EQ((CCorners{ { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } }), flat);
    // These points span a box of 30 by 30 but enclose nothing, so it is the area of the quadrangle
    // that counts and not that of its box.
    CCorners line = { { 0, 0 }, { 10, 10 }, { 20, 20 }, { 30, 30 } };
    Image::NormalizeCorners(CSize(400, 200), line.data());
    EXPECT_EQ((CCorners{ { 0, 0 }, { 10, 10 }, { 20, 20 }, { 30, 30 } }), line);
}

TEST(PerspectiveCornersTest, SizeAdjuster)
{
    struct CCase {
        const char* Name;
        CCorners Corners;
        CSize Image;
        double Ratio;
        CSize Expected;
    };
    // The trapezoid's slanted sides meet at (0, 0), the second reference point of a 2000-pixel-wide image: the
    // angle is 0 and the factor 1.025. Its sides: top 200, bottom 400, left 141, right 316.
    const CCorners trapezoid = { { 100, 100 }, { 300, 100 }, { 200, 200 }, { 600, 200 } };
    // For "angle 0" the longer sides are 400 and 316, and 316 * 1.025 = 323.9 is cut to 323. A
    // ratio above 0 is width to height: 400 / 2 = 200. With top and bottom equal the width comes
    // from the height instead, 20 * 0.5 = 10. In "limited" the height would be 40020 / 0.5 =
    // 80040, and both sides stop at 32512. Where both pairs of opposite sides are equal, neither
    // ratio nor limit applies.
    const CCase cases[] = {
        { "equal opposite sides", { { 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 } }, { 400, 200 }, 0, { 100, 50 } },
        { "equal sides ignore the ratio", { { 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 } }, { 400, 200 }, 3, { 100, 50 } },
        { "angle 0", trapezoid, { 2000, 1000 }, 0, { 400, 323 } },
        { "ratio 2", trapezoid, { 2000, 1000 }, 2, { 400, 200 } },
        { "ratio not above 0", trapezoid, { 2000, 1000 }, -1, { 400, 323 } },
        { "parallelogram", { { 0, 0 }, { 100, 0 }, { 50, 100 }, { 150, 100 } }, { 400, 200 }, 0, { 100, 111 } },
        { "ratio from the height", { { 0, 0 }, { 40000, 0 }, { 0, 10 }, { 40000, 20 } }, { 400, 200 }, 0.5, { 10, 20 } },
        { "limited", { { 0, 0 }, { 40000, 0 }, { -10, 10 }, { 40010, 10 } }, { 400, 200 }, 0.5, { 32512, 32512 } },
        { "equal sides unlimited", { { 0, 0 }, { 40000, 0 }, { 0, 10 }, { 40000, 10 } }, { 400, 200 }, 0, { 40000, 10 } },
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(c.Expected, Image::CPerspectiveSizeAdjuster(c.Corners.data(), c.Image, c.Ratio).CalculateSize()) << c.Name;
    }
}

TEST(PerspectiveCornersTest, ScaleFactorCurve)
{
    struct CCase {
        double Angle, Factor;
    };
    // The values fit two straight lines: 1.025 + 0.015 * angle up to 25 degrees, then 1.4 + 0.06 *
    // (angle - 25), so 45 gives 2.6. The result is held between 1 and 3, which is what -100 and 90
    // show.
    for (const CCase& c : { CCase{ 0, 1.025 }, CCase{ 5, 1.1 }, CCase{ 25, 1.4 }, CCase{ 90, 3 }, CCase{ -100, 1 }, CCase{ 45, 2.6 } }) {
        EXPECT_NEAR(c.Factor, Image::GetPerspectiveScaleFactor(c.Angle), 1e-12) << c.Angle;
    }
    // The upper limit is reached between these two angles: 1.4 + 26.6 * 0.06 = 2.996, while 26.7
    // gives 3.002 and is cut to exactly 3.
    EXPECT_LT(Image::GetPerspectiveScaleFactor(51.6), 3.0);
    EXPECT_EQ(3.0, Image::GetPerspectiveScaleFactor(51.7));
}

TEST(PerspectiveCornersTest, FixerTakesTheTargetSizeWhenGiven)
{
    const LObj::CPtr<Image::CPerspectiveRemovalParams> params = new Image::CPerspectiveRemovalParams();
    params->SetTopLeftPoint(LObj::CPoint(10, 10));
    params->SetTopRightPoint(LObj::CPoint(90, 20));
    params->SetBottomLeftPoint(LObj::CPoint(5, 70));
    params->SetBottomRightPoint(LObj::CPoint(95, 75));
    for (const CSize& target : { CSize(640, 480), CSize(640, 0), CSize(0, 7) }) {
        params->SetTargetSize(target);
        // The fixer is made anew for each target, after the target size has been set in the
        // parameters.
        const LObj::CPtr<Image::CPerspectiveFixer> fixer = Image::CreatePerspectiveFixer(params.Ptr(), CSize(100, 80));
        fixer->SetSourceSize(CSize(100, 80));
        EXPECT_EQ(target.Width == 0 || target.Height == 0 ? CSize(100, 80) : target, fixer->GetResultSize());
    }
    // One side 0 keeps the size: the fixer is the identity, whose result size is its source size.
    params->SetTargetSize(CSize(640, 0));
    // The corners are a proper quadrangle, so the zero side alone makes the fixer the identity,
    // which IsValid reports as false.
    EXPECT_FALSE(Image::CreatePerspectiveFixer(params.Ptr(), CSize(100, 80))->IsValid());
    EXPECT_INTERNAL_ERROR(Image::CreatePerspectiveFixer(nullptr, CSize(100, 80)), "perspectiveremovaltransformer", 179);
}

} // namespace
