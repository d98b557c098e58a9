// The gradient calculator against the Sobel formula: both row kernels on random rows, whole images of
// widths either side of the wide kernel, the central rectangle's counts, small fixtures and bad input.
#include <cstdlib>
#include <vector>
#include <gtest/gtest.h>
#include "algorithms/gradientcalculator.h"
#include "support/stubimage.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

using Image::CGradientCalculator;

// (|Gx| + |Gy|) / 8 with coordinates clamped to the image.
CPixels Reference(const CPixels& p)
{
    CPixels out = MakePixels(1, p.Width, p.Height);
    // Clamping repeats the border pixels, so at(-1, y) reads column 0 and at(Width, y) reads
    // column Width - 1. That gives pixels on the edge a full 3 x 3 neighbourhood without a
    // separate border case.
    const auto at = [&](int x, int y) {
        return static_cast<int>(p.At(std::min(std::max(x, 0), p.Width - 1), std::min(std::max(y, 0), p.Height - 1)));
    };
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            const int gx = (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1))
                - (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1));
            const int gy = (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1))
                - (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1));
            // Each of gx and gy lies within 4 * 255 = 1020 of zero, so the sum is at most 2040 and
            // the quotient at most 255. The cast to a byte therefore cannot wrap, and the division
            // rounds down.
            out.At(x, y) = static_cast<uint8_t>((std::abs(gx) + std::abs(gy)) / 8);
        }
    }
    return out;
}

// The rectangle goes on by address, so even an empty LObj::CRect() reaches the calculator as a
// non-null pointer. The array parameters are plain pointers to the compiler, so callers must bring
// 256 bins for each.
LObj::CPtr<Image::IImage> Gradient(const Image::IImage* image, const LObj::CRect& rect, unsigned inside[256],
    unsigned outside[256])
{
    LObj::CPtr<Image::IImage> result;
    Image::CalculateGradientImage(result, image, &rect, inside, outside);
    return result;
}

TEST(GradientCalculator, BothRowKernelsFollowTheFormula)
{
    unsigned seed = 1;
    for (int width = 18; width <= 70; ++width) {
        // The three rows are cut from one gray image with one byte per pixel and no padding, which
        // is what the offsets 0, width and 2 * width rely on. The pointers look into rows.Data, so
        // rows has to outlive both kernel calls.
        const CPixels rows = ReadPixels(MakeRandomImage(1, width, 3, seed++).Ptr());
        const uint8_t* a = &rows.Data[0];
        const uint8_t* b = &rows.Data[width];
        const uint8_t* c = &rows.Data[2 * width];
        // The middle row of the reference of these three rows is the row of a, b, c.
        const CPixels expected = Reference(rows);
        std::vector<uint8_t> plain(width), wide(width);
        CGradientCalculator::CalculateRow(a, b, c, plain.data(), width);
        CGradientCalculator::CalculateRowWide(a, b, c, wide.data(), width);
        // Only the middle row has real neighbours above and below; the first and last rows of the
        // reference are clamped vertically. For width 18 this takes bytes 18 to 35.
        const std::vector<uint8_t> middle(expected.Data.begin() + width, expected.Data.begin() + 2 * width);
        // Each kernel is held against the reference and not just against the other, so an error
        // the two share would still show.
        EXPECT_EQ(plain, middle) << "width " << width;
        EXPECT_EQ(wide, middle) << "width " << width;
    }
    // Steep rows: every magnitude up to 255.
    std::vector<uint8_t> a(40), b(40), c(40), plain(40), wide(40);
    for (int x = 0; x < 40; ++x) {
        a[x] = b[x] = x % 2 ? 255 : 0;
        c[x] = x % 2 ? 0 : 255;
    }
    CGradientCalculator::CalculateRow(a.data(), b.data(), c.data(), plain.data(), 40);
    CGradientCalculator::CalculateRowWide(a.data(), b.data(), c.data(), wide.data(), 40);
    EXPECT_EQ(plain, wide);
}

TEST(GradientCalculator, ImagesFromThreeToSeventyWide)
{
    unsigned seed = 100;
    unsigned inside[256], outside[256];
    for (int width = 3; width <= 70; ++width) {
        // The height runs through 3 to 7 as the width grows: width 5 gives 3 and width 9 gives 7.
        // Small heights keep the top and bottom rows a large part of the image.
        const int height = 3 + width % 5;
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, width, height, seed++);
        const LObj::CPtr<Image::IImage> result = Gradient(image.Ptr(), LObj::CRect(), inside, outside);
        ASSERT_EQ(result->GetColority(), Image::C_Gray);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(ReadPixels(image.Ptr()))) << "width " << width;
    }
}

TEST(GradientCalculator, CountsInsideAndOutsideTheRectangle)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 10, 10, 7);
    const CPixels expected = Reference(ReadPixels(image.Ptr()));
    const struct {
        // given is what the caller passes and used is the rectangle that should be counted. The
        // zero rectangle becomes the image less one pixel on each side, one reaching past the
        // image is cut to it, and one with left 6 beyond right 3 holds nothing.
        LObj::CRect given, used;
    } cases[] = { { LObj::CRect(), LObj::CRect(1, 1, 9, 9) }, { LObj::CRect(2, 3, 7, 5), LObj::CRect(2, 3, 7, 5) },
        { LObj::CRect(-5, -5, 20, 20), LObj::CRect(0, 0, 10, 10) }, { LObj::CRect(6, 2, 3, 8), LObj::CRect() } };
    for (const auto& c : cases) {
        unsigned inside[256], outside[256];
        // The bins start at 99, so a calculator that only added to them, or skipped those it had
        // no pixels for, would miss the expected counts.
        std::fill(inside, inside + 256, 99u);
        std::fill(outside, outside + 256, 99u);
        Gradient(image.Ptr(), c.given, inside, outside);
        unsigned wantInside[256] = {}, wantOutside[256] = {};
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Right and bottom are exclusive: the rectangle (2, 3, 7, 5) covers columns 2 to 6
                // and rows 3 and 4, which is 5 * 2 = 10 pixels.
                const bool in = x >= c.used.left && x < c.used.right && y >= c.used.top && y < c.used.bottom;
                // The conditional picks one of the two arrays and the gradient value picks the
                // bin, so a pixel is counted once, either inside or outside.
                ++(in ? wantInside : wantOutside)[expected.At(x, y)];
            }
        }
        unsigned totalInside = 0;
        for (int v = 0; v < 256; ++v) {
            EXPECT_EQ(inside[v], wantInside[v]) << "bin " << v;
            EXPECT_EQ(outside[v], wantOutside[v]) << "bin " << v;
            totalInside += inside[v];
        }
        EXPECT_EQ(totalInside, static_cast<unsigned>(c.used.Area()));
    }
    // The zero rectangle of a 10 x 10 image: 64 pixels inside, 36 outside.
    EXPECT_EQ(CGradientCalculator(image.Ptr(), nullptr).Rectangle().Area(), 64);
}

TEST(GradientCalculator, SmallFixtures)
{
    unsigned inside[256], outside[256];
    // An impulse: 63 around it, 0 on it.
    const LObj::CPtr<Image::IImage> impulse = MakeGrayImage(3, 3, { 0, 0, 0, 0, 255, 0, 0, 0, 0 });
    // Beside the impulse one direction gives 2 * 255 = 510, and at a corner both give 255, again
    // 510 in sum; 510 / 8 is 63 after rounding down. The centre sees only its zero neighbours, as
    // the formula does not use the pixel itself.
    EXPECT_EQ(ReadPixels(Gradient(impulse.Ptr(), LObj::CRect(), inside, outside).Ptr()).Data,
        std::vector<uint8_t>({ 63, 63, 63, 63, 0, 63, 63, 63, 63 }));
    // A step from 0 to 255: (4 * 255) / 8 = 127 on both columns beside it.
    const LObj::CPtr<Image::IImage> step = MakeGrayImage(4, 3, { 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255 });
    EXPECT_EQ(ReadPixels(Gradient(step.Ptr(), LObj::CRect(), inside, outside).Ptr()).Data,
        std::vector<uint8_t>({ 0, 127, 127, 0, 0, 127, 127, 0, 0, 127, 127, 0 }));
    // A uniform image: zeros, all counted in bin 0.
    const LObj::CPtr<Image::IImage> flat = MakeGrayImage(40, 5, std::vector<uint8_t>(200, 77));
    EXPECT_EQ(ReadPixels(Gradient(flat.Ptr(), LObj::CRect(), inside, outside).Ptr()).Data, std::vector<uint8_t>(200, 0));
    // Only the sum is checked here, 40 * 5 = 200 pixels; how pixels are split between the two
    // arrays is the matter of the counts test.
    EXPECT_EQ(inside[0] + outside[0], 200u);
}

TEST(GradientCalculator, BadInputIsReported)
{
    unsigned inside[256], outside[256];
    LObj::CPtr<Image::IImage> result;
    const struct {
        LObj::CPtr<Image::IImage> image;
        int line;
    } cases[] = { { MakeRandomImage(2, 5, 5, 1), 23 }, { MakeRandomImage(0, 5, 5, 1), 23 },
        { new CStubImage(MakeRandomImage(1, 5, 5, 1).Ptr()), 23 }, { MakeRandomImage(1, 2, 5, 1), 27 },
        { MakeRandomImage(1, 5, 2, 1), 27 }, { MakeRandomImage(1, 1, 1, 1), 27 } };
    for (const auto& c : cases) {
        EXPECT_INTERNAL_ERROR(Image::CalculateGradientImage(result, c.image.Ptr(), nullptr, inside, outside),
            "gradienthelper", c.line);
    }
}

} // namespace
