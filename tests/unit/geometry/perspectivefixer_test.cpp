// The perspective fixer: its coefficients, its warp against a per-pixel reference of the incremental walk, its
// conversions both ways, and its archive form.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "color/colorityconversionparams.h"
#include "color/colorityconvertertogray.h"
#include "color/colorityconvertertorle.h"
#include "geometry/perspectivefixer.h"
#include "geometry/perspectivewarp.h"
#include "stubimage.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

typedef LObj::CPtr<Image::CPerspectiveFixer> CFixerPtr;

// The fixer gets a bare pointer without a count, so the list must hold four corners. They go in
// the order of the result's corners: (0, 0), (width, 0), (0, height), (width, height).
CFixerPtr MakeFixer(const CSize& size, std::initializer_list<LObj::CPoint> corners)
{
    return CFixerPtr(new Image::CPerspectiveFixer(size, corners.begin()));
}

// The walk as written, pixel by pixel: the reference the warp must match byte for byte.
CPixels ReferenceWarp(const CPixels& source, const double* a, const CSize& size, const std::vector<uint8_t>& background)
{
    CPixels result = MakePixels(source.Colority, size.Width, size.Height);
    const int channels = source.Channels();
    for (int y = 0; y < size.Height; ++y) {
        // The row start is computed afresh from y, while along the row the steps are added up.
        // Rounding errors therefore build up with x but do not pass from row to row, and a closed
        // formula for each pixel could differ in the last bits.
        double X = a[1] * y + a[2], Y = a[4] * y + a[5], D = a[7] * y + 1;
        for (int x = 0; x < size.Width; ++x) {
            // One reciprocal and two products, not two divisions: the two forms can round
            // differently, which would show in the weights. The position is taken before the sums
            // move on to the next pixel.
            const double r = 1 / D, sx = r * X, sy = r * Y;
            X += a[0];
            Y += a[3];
            D += a[6];
            // The range is tested on the doubles because casting an out-of-range value to int is
            // undefined. NaN and infinity, which appear when D is 0, fail these comparisons and so
            // count as outside.
            bool inside = sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0;
            const int ix = inside ? static_cast<int>(sx) : 0, iy = inside ? static_cast<int>(sy) : 0;
            // The cell also needs its right and lower neighbours, hence the limit of size - 2. A
            // source one pixel wide or high has the limit -1 and gives background throughout. The
            // cast truncates toward zero, so a position in (-1, 0) still passes as cell 0.
            inside = inside && ix >= 0 && ix <= source.Width - 2 && iy >= 0 && iy <= source.Height - 2;
            for (int c = 0; c < channels; ++c) {
                if (!inside) {
                    result.At(x, y, c) = background[c];
                    continue;
                }
                // The fraction in 15 bits: 2.25 · 32768 = 73728, and its low 15 bits are 8192, a
                // quarter. For a position in (-1, 0) the mask wraps: -0.25 gives -8192, masked to
                // 24576, so cell 0 is used with the fraction 0.75.
                const int fx = static_cast<int>(static_cast<long long>(sx * 32768) & 32767);
                const int fy = static_cast<int>(static_cast<long long>(sy * 32768) & 32767);
                // Each weight is truncated on its own, so the four can sum to slightly less than
                // 32768: fx = fy = 1 gives 32766, 0, 0, 0. Deriving the last weight from the other
                // three would change bytes. The largest product, 2^30, still fits an int.
                const int w00 = ((32768 - fx) * (32768 - fy)) >> 15, w01 = (fx * (32768 - fy)) >> 15;
                const int w10 = ((32768 - fx) * fy) >> 15, w11 = (fx * fy) >> 15;
                // Adding 16384, half of 32768, rounds to nearest. The weights sum to at most
                // 32768, so the value cannot pass 255.
                result.At(x, y, c) = static_cast<uint8_t>((source.At(ix, iy, c) * w00 + source.At(ix + 1, iy, c) * w01
                    + source.At(ix, iy + 1, c) * w10 + source.At(ix + 1, iy + 1, c) * w11 + 16384) >> 15);
            }
        }
    }
    return result;
}

// The colour conversions that the bitonal warp runs by name, registered for the test's duration.
template <class C> LObj::CPtr<LObj::IObject> CreateReal()
{
    return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(new C()));
}

class PerspectiveFixerTest : public ::testing::Test {
protected:
    // Each registration ties a class to the name it is created by, and the two differ:
    // CColorityConverterToGray goes under ColorityConversionToGrayTransformer. A changed name here
    // would leave the bitonal warp without its converter.
    void SetUp() override
    {
        LObj::RegisterCreateObjectFunction(CreateReal<Image::CColorityConversionParams>,
            typeid(Image::CColorityConversionParams), L"Image.ColorityConversionParams");
        LObj::RegisterCreateObjectFunction(CreateReal<Image::CColorityConverterToGray>,
            typeid(Image::CColorityConverterToGray), L"Image.ColorityConversionToGrayTransformer");
        LObj::RegisterCreateObjectFunction(CreateReal<Image::CColorityConverterToRLE>,
            typeid(Image::CColorityConverterToRLE), L"Image.ColorityConversionToRLETransformer");
    }
    // Removal is by type, one call for each registration in SetUp. It runs after a failed ASSERT
    // too, so the classes do not stay registered for the tests that follow.
    void TearDown() override
    {
        LObj::UnregisterCreateObjectFunction(typeid(Image::CColorityConversionParams));
        LObj::UnregisterCreateObjectFunction(typeid(Image::CColorityConverterToGray));
        LObj::UnregisterCreateObjectFunction(typeid(Image::CColorityConverterToRLE));
    }
};

// The corners span 8 × 4, the same as the result, so the mapping is a pure shift by (3, 2). The
// fractions are then 0, the weight of the upper-left pixel is 32768, and the warp must copy bytes
// exactly: result (7, 3) is source (10, 5).
TEST_F(PerspectiveFixerTest, AxisAlignedCornersCopyTheWindow)
{
    const int x0 = 3, y0 = 2;
    const CSize size(8, 4); // 1 / (W·H) exact, so that g = h = 1
    const auto fixer = MakeFixer(size, { { x0, y0 }, { x0 + 8, y0 }, { x0, y0 + 4 }, { x0 + 8, y0 + 4 } });
    ASSERT_TRUE(fixer->IsValid());
    const double expected[8] = { 1, 0, x0, 0, 1, y0, 0, 0 };
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(expected[k], fixer->GetResultToSource()[k]) << "a" << k;
    }
    // The corner rectangle is the bounding box of the corners with the right and bottom one past
    // the largest coordinate: the corner at x = 11 gives right = 12.
    EXPECT_EQ(LObj::CRect(x0, y0, x0 + 9, y0 + 5), fixer->GetCornerRect());
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const auto source = MakeRandomImage(colority, 16, 9, 5);
        LObj::CPtr<Image::IImage> warped;
        fixer->Warp(warped, source.Ptr(), Image::CColor::Black());
        const CPixels in = ReadPixels(source.Ptr()), out = ReadPixels(warped.Ptr());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                for (int c = 0; c < in.Channels(); ++c) {
                    ASSERT_EQ(in.At(x0 + x, y0 + y, c), out.At(x, y, c)) << x << ", " << y;
                }
            }
        }
        // No source size was set by hand: Warp takes it from the image it is given.
        EXPECT_EQ(CSize(16, 9), fixer->GetSourceSize());
    }
}

TEST_F(PerspectiveFixerTest, DegenerateCornersGiveTheIdentity)
{
    // The corners of these cases enclose no area, so no mapping can be solved from them. The fixer
    // must then report itself invalid and pass images and points through unchanged.
    const std::vector<std::vector<LObj::CPoint>> cases = {
        { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } },       // all equal
        { { 0, 0 }, { 10, 10 }, { 20, 20 }, { 30, 30 } }, // collinear
        { { 0, 0 }, { 10, 0 }, { 0, 0 }, { 10, 0 } },     // flat
    };
    const auto source = MakeRandomImage(Image::C_Gray, 12, 7, 1);
    for (const auto& corners : cases) {
        const CFixerPtr fixer(new Image::CPerspectiveFixer(CSize(40, 30), corners.data()));
        EXPECT_FALSE(fixer->IsValid());
        LObj::CPtr<Image::IImage> warped;
        fixer->Warp(warped, source.Ptr(), Image::CColor());
        // The same object comes back, not a copy.
        EXPECT_EQ(source.Ptr(), warped.Ptr());
        // The size asked for, 40 × 30, is ignored without a mapping; the result is as large as the
        // source. The clipping limits further down rely on this Warp having recorded 12 × 7.
        EXPECT_EQ(CSize(12, 7), fixer->GetResultSize());
        CFPoint p(-3.25, 100.5);
        fixer->ConvertPoint(p, false);
        EXPECT_EQ(CFPoint(-3.25, 100.5), p);
        fixer->ConvertPointBack(p, false);
        EXPECT_EQ(CFPoint(-3.25, 100.5), p);
        // Without a mapping the conversions only clip.
        fixer->ConvertPoint(p, true);
        // Clipping keeps a point within half a pixel of the outer pixel centres: x = -3.25 becomes
        // -0.5, and y = 100.5 becomes just under 6.5, so that rounding to nearest still gives row
        // 6.
        EXPECT_EQ(CFPoint(-0.5, 7 - 0.50000000000001), p);
        LObj::CRect rect(-5, 2, 20, 4);
        fixer->ConvertRectBack(rect, true);
        // Rectangles are cut to the whole-pixel area 0..12 × 0..7, not to the half-pixel limits of
        // points.
        EXPECT_EQ(LObj::CRect(0, 2, 12, 4), rect);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(0.0, fixer->GetSourceToResult()[k]); // never filled
        }
    }
    // A result side of 0 leaves coefficients that are not finite: invalid as well.
    EXPECT_FALSE(MakeFixer(CSize(0, 30), { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 10, 10 } })->IsValid());
}

// Corners inside, in mirror order, reaching outside the source, and far outside.
struct CWarpCase {
    const char* Name;
    CSize Source;
    CSize Result;
    // Four corners in the order that the fixer's constructor expects.
    std::vector<LObj::CPoint> Corners;
};

const std::vector<CWarpCase>& WarpCases()
{
    // Built once and shared by the gray, colour and bitonal warp tests. The sources one pixel wide
    // or high have no complete 2 × 2 cell and must come out as pure background; the 2 × 2 source
    // has exactly one cell, at (0, 0).
    static const std::vector<CWarpCase> cases = {
        { "perspective", { 37, 29 }, { 31, 23 }, { { 3, 2 }, { 33, 5 }, { 1, 27 }, { 35, 24 } } },
        { "mirror order", { 37, 29 }, { 31, 23 }, { { 33, 5 }, { 3, 2 }, { 35, 24 }, { 1, 27 } } },
        { "outside", { 20, 15 }, { 25, 19 }, { { -6, -4 }, { 24, -2 }, { -3, 18 }, { 27, 20 } } },
        { "far outside", { 20, 15 }, { 9, 7 }, { { 100, 100 }, { 140, 102 }, { 98, 130 }, { 143, 133 } } },
        { "1x1 result", { 9, 9 }, { 1, 1 }, { { 1, 1 }, { 6, 2 }, { 2, 7 }, { 7, 6 } } },
        { "2x2 result", { 9, 9 }, { 2, 2 }, { { 1, 1 }, { 6, 2 }, { 2, 7 }, { 7, 6 } } },
        { "1xN result", { 9, 9 }, { 1, 13 }, { { 1, 1 }, { 6, 2 }, { 2, 7 }, { 7, 6 } } },
        { "Nx1 result", { 9, 9 }, { 13, 1 }, { { 1, 1 }, { 6, 2 }, { 2, 7 }, { 7, 6 } } },
        { "1x1 source", { 1, 1 }, { 5, 5 }, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } },
        { "2x2 source", { 2, 2 }, { 7, 5 }, { { 0, 0 }, { 2, 0 }, { 0, 2 }, { 2, 2 } } },
        { "1xN source", { 1, 11 }, { 5, 5 }, { { 0, 0 }, { 1, 0 }, { 0, 11 }, { 1, 11 } } },
        { "Nx1 source", { 11, 1 }, { 5, 5 }, { { 0, 0 }, { 11, 0 }, { 0, 1 }, { 11, 1 } } },
        { "enlarging", { 13, 11 }, { 61, 47 }, { { 2, 1 }, { 11, 2 }, { 1, 10 }, { 12, 9 } } },
    };
    return cases;
}

TEST_F(PerspectiveFixerTest, WarpMatchesTheWalkByteForByte)
{
    for (const CWarpCase& c : WarpCases()) {
        SCOPED_TRACE(c.Name);
        const CFixerPtr fixer(new Image::CPerspectiveFixer(c.Result, c.Corners.data()));
        ASSERT_TRUE(fixer->IsValid());
        const Image::CColor background = Image::CColor::FromBGR(10, 200, 70);
        for (int colority : { Image::C_Gray, Image::C_RGB }) {
            const auto source = MakeRandomImage(colority, c.Source.Width, c.Source.Height, 11);
            // The reference wants the background as raw channel bytes: the ink density for gray,
            // and blue, green, red in this order for colour. The three colour values differ, so a
            // swapped channel shows up.
            const std::vector<uint8_t> fill = colority == Image::C_Gray
                ? std::vector<uint8_t>{ background.InkDensity }
                : std::vector<uint8_t>{ background.Blue, background.Green, background.Red };
            // The reference runs on the fixer's own coefficients, so this test checks the sampling
            // alone; whether the coefficients are right is left to the tests of corners and
            // points.
            const CPixels expected = ReferenceWarp(ReadPixels(source.Ptr()), fixer->GetResultToSource(), c.Result, fill);
            // The lambda must warp the image it is handed, not the source captured around it,
            // since the helper decides in what form the pixels are delivered.
            const CPixels whole = ExpectStripInvariant(source.Ptr(), [&](const Image::IImage* image) {
                LObj::CPtr<Image::IImage> warped;
                fixer->Warp(warped, image, background);
                return warped;
            });
            EXPECT_SAME_PIXELS(whole, expected);
        }
    }
}

TEST_F(PerspectiveFixerTest, BitonalWarpsThroughGrayAtThreshold127)
{
    for (const CWarpCase& c : WarpCases()) {
        SCOPED_TRACE(c.Name);
        const CFixerPtr fixer(new Image::CPerspectiveFixer(c.Result, c.Corners.data()));
        const auto source = MakeRandomImage(Image::C_BW, c.Source.Width, c.Source.Height, 3);
        CPixels ink = ReadPixels(source.Ptr());
        ink.Colority = Image::C_Gray;
        // Ink bits are spread to the full gray range, so the interpolated value measures how much
        // ink covers the sample.
        for (uint8_t& v : ink.Data) {
            v = v != 0 ? 255 : 0;
        }
        // The background not set: ink 0, white outside.
        const CPixels gray = ReferenceWarp(ink, fixer->GetResultToSource(), c.Result, { 0 });
        CPixels expected = gray;
        expected.Colority = Image::C_BW;
        // A gray value of 127 already counts as ink and 126 does not. An even split between ink
        // and white, 127.5, comes out as 128 and so becomes ink.
        for (size_t i = 0; i < gray.Data.size(); ++i) {
            expected.Data[i] = gray.Data[i] >= 127 ? 1 : 0;
        }
        const CPixels whole = ExpectStripInvariant(source.Ptr(), [&](const Image::IImage* image) {
            LObj::CPtr<Image::IImage> warped;
            fixer->Warp(warped, image, Image::CColor());
            return warped;
        });
        // The result must return to bitonal although it was computed in gray.
        ASSERT_EQ(Image::C_BW, whole.Colority);
        EXPECT_SAME_PIXELS(whole, expected);
    }
}

// With one row there is no lower neighbour, so no pixel can be sampled and the warp must not ask
// the source for rows at all.
TEST_F(PerspectiveFixerTest, SourceOfOneRowTakesNoRow)
{
    const auto fixer = MakeFixer(CSize(6, 4), { { 0, 0 }, { 9, 0 }, { 0, 1 }, { 9, 1 } });
    CFetcherStats stats;
    // The lazy copy reports its fetches through the address of stats, which is therefore declared
    // first and outlives the image.
    const auto source = MakeLazyCopy(MakeRandomImage(Image::C_Gray, 9, 1, 2).Ptr(), 0, &stats);
    LObj::CPtr<Image::IImage> warped;
    fixer->Warp(warped, source.Ptr(), Image::CColor::FromBGR(0, 0, 0));
    EXPECT_EQ(0, stats.Calls);
    const CPixels out = ReadPixels(warped.Ptr());
    // 6 · 4 = 24 gray bytes. Black is full ink, so the background byte is 255.
    EXPECT_EQ(std::vector<uint8_t>(24, 255), out.Data);
}

TEST_F(PerspectiveFixerTest, WarpChecks)
{
    const auto fixer = MakeFixer(CSize(6, 4), { { 0, 0 }, { 9, 0 }, { 0, 9 }, { 9, 9 } });
    const auto source = MakeRandomImage(Image::C_Gray, 9, 9, 2);
    LObj::CPtr<Image::IImage> warped;
    // The stub wraps an ordinary gray image of 9 × 9, yet Warp must refuse it with an internal
    // error raised in the fixer itself.
    const LObj::CPtr<Image::IImage> stub = new CStubImage(source.Ptr());
    EXPECT_INTERNAL_ERROR(fixer->Warp(warped, stub.Ptr(), Image::CColor()), "perspectivefixer", 132);
    // The values 300 and 200 differ between the two directions. This is refused too, but by the
    // check in the image information, not by one in the fixer.
    const auto info = Services()->CreateImageInfo(9, 9, 300, 200, nullptr, nullptr);
    const auto uneven = Services()->CreateWritableGrayImage(info.Ptr());
    EXPECT_INTERNAL_ERROR(fixer->Warp(warped, uneven.Ptr(), Image::CColor()), "image.imageinfo", 33);
}

// A quadrilateral inside a 200 × 150 source, random but convex, onto 160 × 120.
std::vector<LObj::CPoint> RandomCorners(unsigned seed)
{
    crt_srand(seed);
    // An offset of 0 to 39 keeps each corner in its own 40 × 40 box at a corner of the source,
    // which is why the shape stays convex. The braced list below is evaluated left to right, so
    // the draws go to the corners in a fixed order.
    auto jitter = [] { return crt_rand() % 40; };
    return { { jitter(), jitter() }, { 199 - jitter(), jitter() }, { jitter(), 149 - jitter() },
        { 199 - jitter(), 149 - jitter() } };
}

TEST_F(PerspectiveFixerTest, BackAfterForwardReturnsThePoint)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const auto corners = RandomCorners(seed);
        const CFixerPtr fixer(new Image::CPerspectiveFixer(CSize(160, 120), corners.data()));
        // Nothing is warped here, so the source size has to be given by hand.
        fixer->SetSourceSize(CSize(200, 150));
        ASSERT_TRUE(fixer->IsValid());
        // The corners themselves land on the result's corners.
        const CFPoint targets[4] = { { 0, 0 }, { 160, 0 }, { 0, 120 }, { 160, 120 } };
        for (int k = 0; k < 4; ++k) {
            CFPoint p(corners[k].x, corners[k].y);
            fixer->ConvertPoint(p, false);
            EXPECT_NEAR(targets[k].x, p.x, 1e-9);
            EXPECT_NEAR(targets[k].y, p.y, 1e-9);
        }
        for (int i = 0; i < 50; ++i) {
            // Starts have x from 50.25 to 149.25 and y from 40.75 to 109.75. The corners reach
            // inward no further than 39 and 160 across, 39 and 110 down, so the starts lie inside
            // the quadrilateral for any seed and stay clear of the vanishing line.
            const CFPoint start(50 + crt_rand() % 100 + 0.25, 40 + crt_rand() % 70 + 0.75);
            CFPoint p = start;
            fixer->ConvertPoint(p, false);
            fixer->ConvertPointBack(p, false);
            // The tolerance grows with the source side: 2e-7 across and 1.5e-7 down.
            EXPECT_NEAR(start.x, p.x, 1e-9 * 200);
            EXPECT_NEAR(start.y, p.y, 1e-9 * 150);
        }
    }
}

TEST_F(PerspectiveFixerTest, PointConversionsClipAndTruncate)
{
    // Result and source are both 100 × 80, so the same limits serve before and after the mapping,
    // and in both directions.
    const auto fixer = MakeFixer(CSize(100, 80), { { 10, 10 }, { 90, 12 }, { 8, 70 }, { 93, 72 } });
    fixer->SetSourceSize(CSize(100, 80));
    // Clipping first moves a point left of the source to x = -0.5, right of it to width - 0.50000000000001.
    struct CCase {
        CFPoint Point;
        CFPoint Clamped;
    };
    const CCase cases[] = {
        { { -40, 30 }, { -0.5, 30 } },
        { { 400, 30 }, { 100 - 0.50000000000001, 30 } },
        { { 50, -1e9 }, { 50, -0.5 } },
        { { 50, 90 }, { 50, 80 - 0.50000000000001 } },
        { { 50, 40 }, { 50, 40 } },
    };
    for (const CCase& c : cases) {
        // Clipping acts twice: on the point before the mapping and on the outcome after it. The
        // reference does both by hand around an unclipped conversion, and the results must agree
        // exactly, without a tolerance. Leaving out the first clip would send the point at y =
        // -1e9 through the mapping as it is.
        CFPoint clipped = c.Point, reference = c.Clamped;
        fixer->ConvertPoint(clipped, true);
        fixer->ConvertPoint(reference, false);
        reference.x = std::min(std::max(reference.x, -0.5), 100 - 0.50000000000001);
        reference.y = std::min(std::max(reference.y, -0.5), 80 - 0.50000000000001);
        EXPECT_EQ(reference, clipped);
        CFPoint back = c.Point, backReference = c.Clamped;
        fixer->ConvertPointBack(back, true);
        fixer->ConvertPointBack(backReference, false);
        backReference.x = std::min(std::max(backReference.x, -0.5), 100 - 0.50000000000001);
        backReference.y = std::min(std::max(backReference.y, -0.5), 80 - 0.50000000000001);
        EXPECT_EQ(backReference, back);
    }
    // Integer points: the double conversion truncated toward zero, so -0.7 gives 0.
    for (const LObj::CPoint& start : { LObj::CPoint(10, 20), LObj::CPoint(9, 10), LObj::CPoint(60, 50) }) {
        LObj::CPoint p = start;
        CFPoint f(start.x, start.y);
        fixer->ConvertPoint(p, false);
        fixer->ConvertPoint(f, false);
        // Integer points go through the same mapping as doubles and are cut at the end, not
        // rounded: 5.9 gives 5.
        EXPECT_EQ(LObj::CPoint(static_cast<int>(f.x), static_cast<int>(f.y)), p);
        LObj::CPoint q = start;
        CFPoint g(start.x, start.y);
        fixer->ConvertPointBack(q, false);
        fixer->ConvertPointBack(g, false);
        EXPECT_EQ(LObj::CPoint(static_cast<int>(g.x), static_cast<int>(g.y)), q);
    }
    // A point that lands in (-1, 0) gives 0, not -1.
    bool found = false;
    // The left side of the quadrilateral runs from (10, 10) to (8, 70) and crosses y = 40 at x =
    // 9, so the columns tried lie around the result's left edge.
    for (int x = 0; x < 12 && !found; ++x) {
        CFPoint f(x, 40);
        fixer->ConvertPoint(f, false);
        if (f.x > -1 && f.x < 0) {
            LObj::CPoint p(x, 40);
            fixer->ConvertPoint(p, false);
            EXPECT_EQ(0, p.x);
            found = true;
        }
    }
    // Without this check a search that met no such point would pass without testing anything.
    EXPECT_TRUE(found);
    // Far beyond the vanishing line the integer conversion saturates.
    LObj::CPoint far(2000000000, -2000000000);
    // What is checked is that the conversion raises no report; the value it yields is left open.
    EXPECT_NO_REPORT(fixer->ConvertPoint(far, false));
}

bool RegionHas(const Image::IRegion* region, int x, int y)
{
    // A line is a list of pairs, start and end, with the end excluded: 20, 50 covers 20 to 49. An
    // empty line begins with the end mark, so the loop does not run.
    for (const int16_t* run = region->GetLine(y); run[0] != Image::RLE_END; run += 2) {
        if (x >= run[0] && x < run[1]) {
            return true;
        }
    }
    return false;
}

// The pixel of the point, when it lies strictly inside the rectangle bounds.
bool PixelOf(const CFPoint& p, const LObj::CRect& bounds, int& x, int& y)
{
    // Floor, not a cast, because a cast would move -0.3 into pixel 0. Both outputs are written
    // even when the function returns false, and they mean a pixel within the bounds only when it
    // returns true.
    x = static_cast<int>(std::floor(p.x));
    y = static_cast<int>(std::floor(p.y));
    // Points exactly on an edge are left out, since rounding alone could put them on either side.
    return p.x > bounds.left && p.y > bounds.top && p.x < bounds.right && p.y < bounds.bottom;
}

// The rectangle without a notch of its top-right corner.
LObj::CPtr<Image::IRegion> CreateRegionOf(const LObj::CRect& rect, int notch)
{
    LObj::CPtr<Image::IRegion> region = MakeRectRegion(rect);
    // For the rectangle (21, 15, 151, 102) and a notch of 30, the square (121, 15, 151, 45) is
    // removed.
    region->Subtract(MakeRectRegion(LObj::CRect(rect.right - notch, rect.top, rect.right, rect.top + notch)).Ptr());
    return region;
}

// The check goes one way: a pixel whose centre maps into the target must be covered by the
// converted shape. The shape may be larger than the exact image, because a rectangle has to
// enclose a slanted quadrilateral.
TEST_F(PerspectiveFixerTest, RectanglesAndRegionsCoverTheExactImage)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const auto corners = RandomCorners(seed);
        const CFixerPtr fixer(new Image::CPerspectiveFixer(CSize(160, 120), corners.data()));
        fixer->SetSourceSize(CSize(200, 150));
        const LObj::CRect resultRect(0, 0, 160, 120);
        // The corners reach (199, 149) at most, so this rectangle stays within the 200 × 150
        // source, and clipping backward takes away nothing that the loops below expect.
        const LObj::CRect cornerRect = fixer->GetCornerRect();
        for (bool clip : { false, true }) {
            const LObj::CRect rect(20 + seed, 15, 150 + seed, 100 + 2 * seed);
            const LObj::CRect backRect(5 + seed, 3, 120, 90 + seed);
            LObj::CRect forward = rect, back = backRect;
            fixer->ConvertRect(forward, clip);
            fixer->ConvertRectBack(back, clip);
            // L-shaped regions, so that no rectangle shortcut is taken.
            LObj::CPtr<Image::IRegion> shape = CreateRegionOf(rect, 30);
            LObj::CPtr<Image::IRegion> shapeBack = CreateRegionOf(backRect, 20);
            // The conversion replaces or changes the region it is given, so clones are converted
            // and the originals remain for the lookups.
            LObj::CPtr<Image::IRegion> forwardShape = shape->Clone(), backShape = shapeBack->Clone();
            fixer->ConvertRegion(forwardShape, clip);
            fixer->ConvertRegionBack(backShape, clip);
            for (int y = rect.top; y < rect.bottom; ++y) {
                for (int x = rect.left; x < rect.right; ++x) {
                    // Forward conversion drops what lies outside the corner rectangle, so nothing
                    // may be expected of these pixels even if they map into the result.
                    if (!cornerRect.Contains(LObj::CPoint(x, y))) {
                        continue;
                    }
                    CFPoint p(x + 0.5, y + 0.5);
                    fixer->ConvertPoint(p, false);
                    int px, py;
                    if (PixelOf(p, resultRect, px, py)) {
                        ASSERT_TRUE(forward.Contains(LObj::CPoint(px, py))) << x << ", " << y;
                        // Pixels in the notch are held only against the rectangle, as the region
                        // does not contain them.
                        if (RegionHas(shape.Ptr(), x, y)) {
                            ASSERT_TRUE(RegionHas(forwardShape.Ptr(), px, py)) << x << ", " << y;
                        }
                    }
                }
            }
            for (int y = backRect.top; y < backRect.bottom; ++y) {
                for (int x = backRect.left; x < backRect.right; ++x) {
                    CFPoint p(x + 0.5, y + 0.5);
                    fixer->ConvertPointBack(p, false);
                    int px, py;
                    // Going back, the corner rectangle bounds the outcome, so it is tested where
                    // the point lands and not where it starts.
                    if (PixelOf(p, cornerRect, px, py)) {
                        ASSERT_TRUE(back.Contains(LObj::CPoint(px, py))) << x << ", " << y;
                        if (RegionHas(shapeBack.Ptr(), x, y)) {
                            ASSERT_TRUE(RegionHas(backShape.Ptr(), px, py)) << x << ", " << y;
                        }
                    }
                }
            }
            if (clip) {
                EXPECT_TRUE(resultRect.IncludesRect(forward));
                EXPECT_TRUE(LObj::CRect(0, 0, 200, 150).IncludesRect(back));
            }
        }
    }
}

TEST_F(PerspectiveFixerTest, EmptyAndOutsideShapes)
{
    const auto fixer = MakeFixer(CSize(100, 80), { { 10, 10 }, { 90, 12 }, { 8, 70 }, { 93, 72 } });
    fixer->SetSourceSize(CSize(100, 80));
    for (bool clip : { false, true }) {
        LObj::CRect empty;
        fixer->ConvertRect(empty, clip);
        EXPECT_TRUE(empty.IsEmpty());
        // Empty by width alone: left equals right while the height is 10.
        LObj::CRect emptyBack(30, 30, 30, 40);
        fixer->ConvertRectBack(emptyBack, clip);
        EXPECT_TRUE(emptyBack.IsEmpty());
        LObj::CPtr<Image::IRegion> region = Create<Image::IRegion>(L"Image.Region");
        fixer->ConvertRegion(region, clip);
        EXPECT_TRUE(region->IsEmpty());
        fixer->ConvertRegionBack(region, clip);
        EXPECT_TRUE(region->IsEmpty());
        // Outside the corner rectangle nothing is left forward.
        LObj::CRect outside(95, 0, 100, 8);
        // The corner rectangle is (8, 10, 94, 73), so this one lies wholly to its right and above
        // it.
        fixer->ConvertRect(outside, clip);
        EXPECT_TRUE(outside.IsEmpty());
        // The notch keeps this region from being a plain rectangle, so the general path has to
        // come out empty as well.
        LObj::CPtr<Image::IRegion> outsideRegion = CreateRegionOf(LObj::CRect(-50, -40, 5, 6), 2);
        fixer->ConvertRegion(outsideRegion, clip);
        EXPECT_TRUE(outsideRegion->IsEmpty());
    }
    // A rectangle region converts as its rectangle, in the same object.
    LObj::CPtr<Image::IRegion> rectRegion = MakeRectRegion(LObj::CRect(20, 20, 60, 50));
    // The pointer holds no reference. Once the region is replaced it serves only for comparing
    // addresses and must not be followed.
    const Image::IRegion* same = rectRegion.Ptr();
    LObj::CRect rect(20, 20, 60, 50);
    fixer->ConvertRegion(rectRegion, true);
    fixer->ConvertRect(rect, true);
    EXPECT_EQ(same, rectRegion.Ptr());
    EXPECT_EQ(rect, rectRegion->GetBoundingRect());
    // Back there is no shortcut: a new region.
    fixer->ConvertRegionBack(rectRegion, true);
    EXPECT_NE(same, rectRegion.Ptr());
    // Back results are bounded by the corner rectangle even without clipping.
    LObj::CRect wide(-1000, -1000, 1000, 1000);
    fixer->ConvertRectBack(wide, false);
    EXPECT_TRUE(fixer->GetCornerRect().IncludesRect(wide));
}

// Hand-made archives: the version as a small value, then the fields of that version.
class CBytes {
public:
    // Appends the bytes of the value as they lie in memory, so the type of the argument sets the
    // field's width. The casts at the calls are part of the format: a version passed as a plain
    // int would take four bytes instead of one.
    template <class T> CBytes& operator<<(T v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// Writes the part that versions 0 to 3 share in order: version byte, both sizes, two sets of
// coefficients. Up to version 2 a count precedes each set. The count can be given wrong on
// purpose, while eight values still follow. The flag and the corner rectangle, where a version has
// them, are appended by the caller.
CBytes ArchiveOf(int version, const CSize& source, const CSize& result, int count = 8)
{
    CBytes out;
    out << static_cast<uint8_t>(version) << source.Width << source.Height << result.Width << result.Height;
    for (int set = 0; set < 2; ++set) {
        if (version <= 2) {
            out << static_cast<int32_t>(count);
        }
        for (int k = 0; k < 8; ++k) {
            if (version <= 3) {
                // The value names its place: set 0, index 2 holds 2.5 and set 1, index 7 holds
                // 17.5. Halves are exact as float, so they can be compared for equality after
                // widening.
                out << static_cast<float>(set * 10 + k + 0.5);
            } else {
                out << static_cast<double>(set * 10 + k + 0.5);
            }
        }
    }
    return out;
}

TEST_F(PerspectiveFixerTest, ArchiveVersions)
{
    const auto stored = MakeFixer(CSize(100, 80), { { 10, 10 }, { 90, 12 }, { 8, 70 }, { 93, 72 } });
    // A source size unlike the result size, so that swapped fields would be noticed.
    stored->SetSourceSize(CSize(120, 90));
    const CFixerPtr loaded(new Image::CPerspectiveFixer());
    DeserializeBytes(loaded.Ptr(), SerializeBytes(stored.Ptr()));
    EXPECT_EQ(stored->GetSourceSize(), loaded->GetSourceSize());
    EXPECT_EQ(stored->GetResultSize(), loaded->GetResultSize());
    EXPECT_EQ(stored->GetCornerRect(), loaded->GetCornerRect());
    // Compared as bytes: a round trip must keep every bit of the doubles.
    EXPECT_EQ(0, std::memcmp(stored->GetResultToSource(), loaded->GetResultToSource(), 8 * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(stored->GetSourceToResult(), loaded->GetSourceToResult(), 8 * sizeof(double)));
    EXPECT_EQ(4, SerializeBytes(stored.Ptr())[0]);
    // Version byte, two sizes of 8 bytes, sixteen doubles, the validity flag and the corner
    // rectangle of four integers: 162 bytes.
    EXPECT_EQ(1u + 16 + 128 + 1 + 16, SerializeBytes(stored.Ptr()).size());

    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        CBytes bytes = ArchiveOf(version, CSize(40, 30), CSize(20, 10));
        // The flag came with version 1 and the corner rectangle with version 2. The stored 0 marks
        // the mapping invalid.
        if (version >= 1) {
            bytes << static_cast<uint8_t>(0);
        }
        if (version >= 2) {
            bytes << int32_t{ 1 } << int32_t{ 2 } << int32_t{ 3 } << int32_t{ 4 };
        }
        // Loaded into a fixer that holds its own flag and corner rectangle.
        const auto target = MakeFixer(CSize(7, 7), { { 0, 0 }, { 7, 0 }, { 0, 7 }, { 7, 7 } });
        DeserializeBytes(target.Ptr(), bytes.bytes);
        EXPECT_EQ(CSize(40, 30), target->GetSourceSize());
        // The result size depends on the flag. Version 0 has none, so the target stays valid and
        // gives the stored 20 × 10; from version 1 on the flag 0 makes it invalid and it gives the
        // source size.
        EXPECT_EQ(version >= 1 ? CSize(40, 30) : CSize(20, 10), target->GetResultSize());
        EXPECT_EQ(version >= 1, !target->IsValid());
        // Versions without a corner rectangle leave the one the target had: corners from 0 to 7
        // give (0, 0, 8, 8).
        EXPECT_EQ(version >= 2 ? LObj::CRect(1, 2, 3, 4) : LObj::CRect(0, 0, 8, 8), target->GetCornerRect());
        EXPECT_EQ(2.5, target->GetResultToSource()[2]);
        EXPECT_EQ(17.5, target->GetSourceToResult()[7]);
    }

    const CFixerPtr target(new Image::CPerspectiveFixer());
    // Eight values do follow, so it is the count of 7 that is refused, not a lack of data.
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), ArchiveOf(0, CSize(4, 4), CSize(4, 4), 7).bytes), L"ERR_BAD_ARCHIVE", L"memory");
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), ArchiveOf(2, CSize(4, 4), CSize(4, 4), -1).bytes), L"ERR_BAD_ARCHIVE", L"memory");
    CBytes badFlag = ArchiveOf(1, CSize(4, 4), CSize(4, 4));
    // The flag is a whole byte, and a value of 2 is refused instead of being taken as true.
    badFlag << static_cast<uint8_t>(2);
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), badFlag.bytes), L"ERR_BAD_ARCHIVE", L"memory");
    // A stored source size of 0 × 0 is refused even with the flag set, and under a different error
    // than a bad count or flag.
    CBytes noSource = ArchiveOf(3, CSize(0, 0), CSize(4, 4));
    noSource << static_cast<uint8_t>(1) << int32_t{ 0 } << int32_t{ 0 } << int32_t{ 0 } << int32_t{ 0 };
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), noSource.bytes), L"ERR_BAD_ARCHIVE_VERSION", L"memory");
    CBytes newer;
    // One byte is enough here: the version must be refused before any further field is read.
    newer << static_cast<uint8_t>(5);
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), newer.bytes), L"ERR_BAD_ARCHIVE_VERSION", L"memory");
    // Never warped nor given a source size: cannot be stored.
    const CFixerPtr fresh(new Image::CPerspectiveFixer());
    EXPECT_CHECK_ERROR(SerializeBytes(fresh.Ptr()), L"ERR_BAD_ARCHIVE_VERSION");
}

TEST_F(PerspectiveFixerTest, AbsentCornerRectangleBoundsBackBySource)
{
    // A version 4 archive with an all-zero corner rectangle.
    const auto model = MakeFixer(CSize(50, 40), { { 10, 10 }, { 40, 10 }, { 10, 30 }, { 40, 30 } });
    model->SetSourceSize(CSize(50, 40));
    std::vector<uint8_t> stored = SerializeBytes(model.Ptr());
    // The corner rectangle is the last field, four integers of 4 bytes, so zeroing the final 16
    // bytes leaves the rest of the archive as it was.
    std::fill(stored.end() - 16, stored.end(), 0);
    const CFixerPtr fixer(new Image::CPerspectiveFixer());
    DeserializeBytes(fixer.Ptr(), stored);
    EXPECT_EQ(LObj::CRect(), fixer->GetCornerRect());
    LObj::CRect back(-100, -100, 200, 200);
    // With its corner rectangle this fixer would keep the outcome within (10, 10, 41, 31). Without
    // one the whole source is the bound, even though clipping is off.
    fixer->ConvertRectBack(back, false);
    EXPECT_EQ(LObj::CRect(0, 0, 50, 40), back);
}

// The vector walk against its scalar twin: walks through the cells, across the edges, through (-1, 0), beyond
// the 32-bit range and through a vanishing line (D passing 0, NaN where it is 0).
TEST_F(PerspectiveFixerTest, VectorWalkMatchesScalarWalk)
{
    // Each walk starts with X, Y and D, then their steps. In the third, D = 1 - 0.0157·i is 0.0109
    // at pixel 63 and -0.0048 at pixel 64. The fifth has D = 0 throughout, so its positions are
    // NaN. The sixth stands still in cell (0, 0).
    const Image::CWarpWalk walks[] = {
        { -3.7, -1.2, 1.0, 0.173, 0.031, 0.0, 40, 30 },
        { -0.9, -0.99, 1.0, 0.0071, 0.0013, 0.0, 10, 10 },
        { 50.0, 20.0, 1.0, 0.37, 0.11, -0.0157, 60, 45 },
        { 1e12, -1e12, 1.0, -1.6e10, 1.6e10, 0.0, 100, 100 },
        { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5, 5 },
        { 0.25, 0.5, 1.0, 0.001, 0.0, 0.0, 0, 0 },
    };
    for (const Image::CWarpWalk& start : walks) {
        // The short counts, one of them odd, check that a walk may end at a point that does not
        // fill a whole vector.
        for (int count : { 1, 2, 7, Image::WarpChunkPixels }) {
            // Both functions advance the walk they are given, so each gets its own copy of the
            // start.
            Image::CWarpWalk scalarWalk = start, vectorWalk = start;
            Image::CWarpSamples scalar, vector;
            Image::WalkWarpSamplesScalar(scalar, count, scalarWalk);
            Image::WalkWarpSamples(vector, count, vectorWalk);
            // X, Y and D are the first three doubles of the walk, and they must end with identical
            // bits, as the next chunk continues from them. A byte comparison also holds for NaN,
            // which is unequal to itself.
            EXPECT_EQ(0, std::memcmp(&scalarWalk, &vectorWalk, sizeof(double) * 3));
            int sampled = 0;
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(scalar.Iy[i], vector.Iy[i]) << i;
                // A negative Iy marks a pixel outside the source. Its other fields carry no
                // meaning and may differ between the two versions, so they are not compared.
                if (scalar.Iy[i] >= 0) {
                    ++sampled;
                    EXPECT_EQ(scalar.Ix[i], vector.Ix[i]) << i;
                    EXPECT_EQ(scalar.W00[i], vector.W00[i]) << i;
                    EXPECT_EQ(scalar.W01[i], vector.W01[i]) << i;
                    EXPECT_EQ(scalar.W10[i], vector.W10[i]) << i;
                    EXPECT_EQ(scalar.W11[i], vector.W11[i]) << i;
                }
            }
            // Guards against walks that agree only because every pixel is outside. The walk with D
            // = 0 and the one starting at 1e12 are exempt, as they need not meet a cell.
            if (count == Image::WarpChunkPixels && start.D != 0 && start.X < 1e6) {
                EXPECT_GT(sampled, 0);
            }
        }
    }
}

} // namespace
