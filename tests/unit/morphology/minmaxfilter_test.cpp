// The min-max filter against extrema over clamped windows: radii 1, 2, 7 and beyond the line, three
// directions, lines of 1 ... 2r + 2 pixels, the filter reused across images; and every failure.
#include <gtest/gtest.h>
#include "morphology/minmaxfilter.h"
#include "support/testsupport.h"
#include "oracles/morphology_reference.h"
#include "support/simdroads.h"

using namespace TestSupport;

// Compares the min-max filter, which overwrites its image, with extrema the reference takes over
// windows clamped to the line. One filter object per radius is reused for many sizes, so anything
// it keeps between calls must suit both growing and shrinking lines. The first test covers short
// lines in each direction for both extrema, the second runs both vector roads, and the others
// check huge radii by hand and the errors for unusable input.
TEST(MinMaxFilter, ExtremaOverClampedWindows)
{
    unsigned seed = 1;
    for (int r : { 1, 2, 7, 40 }) {
        Image::CMinMaxFilter filter(r); // kept across sizes, as its arrays are
        std::vector<CSize> sizes;
        for (int n = 1; n <= std::min(2 * r + 2, 18); ++n) {
            sizes.push_back(CSize(n, 5));
            sizes.push_back(CSize(4, n));
        }
        sizes.push_back(CSize(2 * r + 2, 2 * r + 2));
        sizes.push_back(CSize(37, 23));
        for (const CSize size : sizes) {
            for (int direction : { 0, 1, 2 }) {
                for (bool maximum : { true, false }) {
                    SCOPED_TRACE(testing::Message() << "radius " << r << ", " << size.Width << " x " << size.Height
                                                    << ", direction " << direction << (maximum ? ", max" : ", min"));
                    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, size.Width, size.Height, seed++);
                    const CPixels source = ReadPixels(image.Ptr());
                    if (maximum) {
                        filter.ApplyMax(image.Ptr(), direction);
                    } else {
                        filter.ApplyMin(image.Ptr(), direction);
                    }
                    EXPECT_SAME_PIXELS(ReadPixels(image.Ptr()), MorphologyReference::Extremum(source, r, direction, maximum));
                }
            }
        }
    }
}

// Both vector roads on widths of every remainder modulo 32 and odd heights: the same bytes, the reference's.
TEST(MinMaxFilter, BothRoadsGiveTheSameBytes)
{
    unsigned seed = 500;
    for (int r : { 1, 2, 3, 10, 50 }) {
        Image::CMinMaxFilter filter(r);
        for (int remainder = 1; remainder < 32; ++remainder) {
            // Widths run from 2 to 127: the added multiple of 32 follows the remainder, so 1 gives
            // 33, 4 stays 4 and 31 gives 127.
            const int width = remainder + 32 * (remainder % 4);
            const int height = 1 + (remainder * 7) % 41;
            // Direction repeats every 3 remainders and the extremum every 2, so any six in a row
            // cover all six pairs.
            const int direction = remainder % 3;
            const bool maximum = remainder % 2 == 0;
            SCOPED_TRACE(testing::Message() << "radius " << r << ", " << width << " x " << height << ", direction "
                                            << direction << (maximum ? ", max" : ", min"));
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(1, width, height, seed++);
            const CPixels pixels = ReadPixels(source.Ptr());
            const auto roads = OnBothRoads([&] {
                // The filter works in place, so each road needs its own untouched image. The seed
                // was already advanced for source, and seed - 1 rebuilds exactly those pixels.
                const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, width, height, seed - 1);
                if (maximum) {
                    filter.ApplyMax(image.Ptr(), direction);
                } else {
                    filter.ApplyMin(image.Ptr(), direction);
                }
                return ReadPixels(image.Ptr());
            });
            // Once the roads agree, comparing one of them with the reference covers both.
            EXPECT_SAME_PIXELS(roads.first, roads.second);
            EXPECT_SAME_PIXELS(roads.first, MorphologyReference::Extremum(pixels, r, direction, maximum));
        }
    }
}

TEST(MinMaxFilter, RadiusBeyondTheLineTakesTheLine)
{
    // Width 5, radius 10, rows only: every pixel its row's maximum.
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(5, 2, { 1, 9, 3, 4, 2, 7, 0, 0, 8, 5 });
    // The window reaches past both ends from every pixel, so each row becomes its maximum, 9 and
    // 8.
    Image::CMinMaxFilter(10).ApplyMax(image.Ptr(), 1);
    EXPECT_SAME_IMAGE(image.Ptr(), MakeGrayImage(5, 2, { 9, 9, 9, 9, 9, 8, 8, 8, 8, 8 }).Ptr());
    // A radius near the largest int works as the line's length.
    Image::CMinMaxFilter(2147483647).ApplyMin(image.Ptr(), 2);
    // This works on the result above, now along the columns: each holds 9 over 8, and the minimum
    // is 8 everywhere.
    EXPECT_SAME_IMAGE(image.Ptr(), MakeGrayImage(5, 2, { 8, 8, 8, 8, 8, 8, 8, 8, 8, 8 }).Ptr());
}

TEST(MinMaxFilter, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 6, 6, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 6, 6, 1);
    Image::CMinMaxFilter filter(2);
    // A null image, a wrong format and a bad direction have separate numbers, so each call breaks
    // one rule only. ApplyMin has its own set of numbers for the same three checks.
    EXPECT_INTERNAL_ERROR(filter.ApplyMax(nullptr, 0), "minmaxfilter", 29);
    EXPECT_INTERNAL_ERROR(filter.ApplyMax(rgb.Ptr(), 0), "minmaxfilter", 30);
    EXPECT_INTERNAL_ERROR(filter.ApplyMax(gray.Ptr(), 3), "minmaxfilter", 48);
    EXPECT_INTERNAL_ERROR(filter.ApplyMax(gray.Ptr(), -1), "minmaxfilter", 48);
    EXPECT_INTERNAL_ERROR(filter.ApplyMin(nullptr, 0), "minmaxfilter", 68);
    EXPECT_INTERNAL_ERROR(filter.ApplyMin(MakeBWImage({ "#." }).Ptr(), 0), "minmaxfilter", 69);
    EXPECT_INTERNAL_ERROR(filter.ApplyMin(gray.Ptr(), 3), "minmaxfilter", 87);
    // A radius below 1 would divide by a block length of 0.
    EXPECT_INTERNAL_ERROR(Image::CMinMaxFilter(0), "minmaxfilter", 17);
    // The constructor itself refuses the radius, so no filter exists on which a pass could run.
    EXPECT_INTERNAL_ERROR(Image::CMinMaxFilter(-3), "minmaxfilter", 17);
}
