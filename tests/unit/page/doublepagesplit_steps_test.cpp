// The double-page split's steps that need no transformer: the detection size, the Hough peak search against its
// rules on made-up maps, a gap histogram worked by hand and the orientation the gaps tell, the enhancement's pixel
// rule, and what a split line measures.
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "page/doublepagesplit.h"
#include "page/doublepagesplitdetector.h"
#include "toolset/rotateimpl.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The search from its rules, over a plain pixel array.
Image::CHoughPeak PeakReference(const CPixels& map)
{
    const int w = map.Width, h = map.Height;
    long long best = 0;
    Image::CHoughPeak peak;
    peak.Drift = -(h / 2);
    for (int r = h / 4; r < 3 * h / 4; ++r) {
        const int d = r - h / 2;
        int x0 = (h / 2 - r) / 2 + w / 3;
        int x1 = x0 + w / 3;
        x0 = std::min(std::max(x0, 0), w - 1);
        x1 = std::min(std::max(x1, 0), w - 1);
        const int centre = (x0 + x1) / 2;
        for (int x = x0; x < x1; ++x) {
            const long long value = static_cast<long long>(map.At(x, r)) * (w - 2 * std::abs(centre - x))
                * (h - (4 * std::abs(d)) / 3) / (static_cast<long long>(h) * w);
            if (value > best) {
                best = value;
                peak.X = x;
                peak.Drift = d;
            }
        }
    }
    peak.Score = static_cast<int>(best);
    return peak;
}

} // namespace

TEST(DoublePageSplitSteps, DetectionSize)
{
    struct {
        int width, height, reducedWidth, reducedHeight;
        bool valid;
    } cases[] = {
        { 1000, 2000, 400, 512, true },
        { 2000, 1000, 800, 256, true },
        { 1600, 128, 800, 32, true }, // basis 64: the logarithm just below 6
        { 800, 8, 800, 4, true },     // basis 8: just below 3
        { 800, 128, 800, 64, true },  // basis 128: just below 7
        { 800, 16, 800, 16, true },
        { 700, 700, 800, 512, true }, // square: basis 800
        { 800, 1, 800, 1, true },     // basis 1: one row
        { 1, 800, 1, 512, true },
        { 801, 1, 800, 0, false },    // basis 0: no logarithm
        { 1, 801, 0, 0, false },      // no column
    };
    for (const auto& c : cases) {
        const Image::CDetectionSize size = Image::CalculateDetectionSize(c.width, c.height);
        EXPECT_EQ(size.Valid, c.valid) << c.width << "x" << c.height;
        EXPECT_EQ(size.Width, c.reducedWidth) << c.width << "x" << c.height;
        if (c.valid) {
            EXPECT_EQ(size.Height, c.reducedHeight) << c.width << "x" << c.height;
        }
    }
}

TEST(DoublePageSplitSteps, HoughPeakSearch)
{
    // Nothing positive in the window: x 0, drift -h/2, score 0.
    {
        CPixels map = MakePixels(Image::C_Gray, 40, 31);
        map.At(0, 15) = 255; // outside the window's columns
        map.At(20, 2) = 255; // outside its rows
        const Image::CHoughPeak peak = Image::FindHoughPeak(ImageFromPixels(map).Ptr());
        EXPECT_EQ(peak.X, 0);
        EXPECT_EQ(peak.Drift, -15);
        EXPECT_EQ(peak.Score, 0);
    }
    // One line at the window's centre, drift 0: the full weight.
    {
        CPixels map = MakePixels(Image::C_Gray, 60, 63);
        map.At(30, 31) = 200; // the window runs over columns 20 to 39, centre 30
        map.At(29, 31) = 200; // 2 of 60 less weight
        const Image::CHoughPeak peak = Image::FindHoughPeak(ImageFromPixels(map).Ptr());
        EXPECT_EQ(peak.X, 30);
        EXPECT_EQ(peak.Drift, 0);
        EXPECT_EQ(peak.Score, 200 * 60 * 63 / (60 * 63));
    }
    // Ties: the first row, then the first column.
    {
        CPixels map = MakePixels(Image::C_Gray, 60, 63);
        for (int x = 0; x < 60; ++x) {
            map.At(x, 31) = 255;
            map.At(x, 30) = 255;
        }
        const Image::CHoughPeak peak = Image::FindHoughPeak(ImageFromPixels(map).Ptr());
        const Image::CHoughPeak expected = PeakReference(map);
        EXPECT_EQ(peak.X, expected.X);
        EXPECT_EQ(peak.Drift, expected.Drift);
        EXPECT_EQ(peak.Score, expected.Score);
    }
    // Made-up maps of every shape the passes make and a few others.
    std::mt19937 random(11);
    for (const auto& size : { std::make_pair(800, 511), std::make_pair(1824, 1023), std::make_pair(3, 3),
             std::make_pair(7, 1), std::make_pair(400, 1023), std::make_pair(1, 9) }) {
        CPixels map = MakePixels(Image::C_Gray, size.first, size.second);
        for (uint8_t& value : map.Data) {
            value = static_cast<uint8_t>(random() % 7 == 0 ? random() % 256 : 0);
        }
        const Image::CHoughPeak peak = Image::FindHoughPeak(ImageFromPixels(map).Ptr());
        const Image::CHoughPeak expected = PeakReference(map);
        EXPECT_EQ(peak.X, expected.X) << size.first << "x" << size.second;
        EXPECT_EQ(peak.Drift, expected.Drift) << size.first << "x" << size.second;
        EXPECT_EQ(peak.Score, expected.Score) << size.first << "x" << size.second;
    }
}

TEST(DoublePageSplitSteps, GapHistogramByHand)
{
    // 20 x 10: rows 1 to 8 count; a gap counts when its run ends past column 2 and the next starts before 19.
    const LObj::CPtr<Image::IImage> image = MakeBWImage({
        "##..##...##.........", // row 0: not counted
        "##..##...##.........", // gap 2 (its run ends at 2, not past it), gap 3
        ".##...#....#.......#", // gaps 3, 4; the last run starts at 19, not before it
        "....................",
        "#...................", // one run: no gap
        "...###.###.###.###..", // gaps 1, 1, 1
        "##################..",
        "..#................#", // the second run starts at 19
        "...#..............#.", // gap 14
        "#.#.#.#.#.#.#.#.#.#.", // row 9: not counted
    });
    const std::vector<int32_t> histogram = Image::CalculateGapHistogram(image.Ptr());
    std::vector<int32_t> expected(21, 0);
    expected[3] = 2;
    expected[4] = 1;
    expected[1] = 3;
    expected[14] = 1;
    EXPECT_EQ(histogram, expected);
    // The right limit is the width less a tenth of the height: 20 rows put it at 18.
    const LObj::CPtr<Image::IImage> tall = MakeBWImage({
        "....................", "....................", "...#.............#..", "...#..............#.",
        "....................", "....................", "....................", "....................",
        "....................", "....................", "....................", "....................",
        "....................", "....................", "....................", "....................",
        "....................", "....................", "....................", "....................",
    });
    std::vector<int32_t> tallExpected(21, 0);
    tallExpected[13] = 1;
    EXPECT_EQ(Image::CalculateGapHistogram(tall.Ptr()), tallExpected);
}

TEST(DoublePageSplitSteps, OrientationByGaps)
{
    // m = 3000 sums lengths 5 to 14, each gap count times its length.
    std::vector<int32_t> a(3001, 0), b(2001, 0);
    EXPECT_EQ(Image::DecideOrientationByGaps(a, b, 3000), 0);
    a[6] = 10; // 61 / 1 by length 6
    EXPECT_EQ(Image::DecideOrientationByGaps(a, b, 3000), 1);
    a[6] = 0;
    b[7] = 20; // more gaps across the turned page
    EXPECT_EQ(Image::DecideOrientationByGaps(a, b, 3000), 2);
    // The sum stops as soon as the ratio passes 2: what comes later does not count.
    b[7] = 0;
    a[5] = 1;
    b[14] = 1000;
    EXPECT_EQ(Image::DecideOrientationByGaps(a, b, 3000), 1);
    // Within 2 to the end: undecided.
    std::vector<int32_t> c(3001, 0), d(3001, 0);
    c[5] = 10;
    d[5] = 6;
    EXPECT_EQ(Image::DecideOrientationByGaps(c, d, 3000), 0);
    // A page 400 times wider than high: lengths 6 to 19, past the 11 counters of the turned page's histogram; the
    // sum stops at the last of them.
    std::vector<int32_t> wide(4001, 0), narrow(11, 0);
    for (int length = 11; length < 20; ++length) {
        wide[static_cast<size_t>(length)] = 100;
    }
    EXPECT_EQ(Image::DecideOrientationByGaps(wide, narrow, 4000), 0);
    wide[10] = 1;
    EXPECT_EQ(Image::DecideOrientationByGaps(wide, narrow, 4000), 1);
}

TEST(DoublePageSplitSteps, EnhancementRule)
{
    struct {
        int amount, offset;
    } cases[] = { { 300, 10 }, { 0, 0 }, { 100, -5 }, { 57, 3 }, { -250, 0 }, { 2147483647, 2147483647 },
        { -2147483647 - 1, -2147483647 - 1 }, { 2147483647, -2147483647 - 1 }, { 7, 300 }, { 12899, -1000 },
        { -12899, 1000 }, { 12900, 0 }, { 199, 1001 }, { -1, -1 }, { 99, 0 }, { -99, 0 } };
    // Every pair of a pixel and its mean.
    std::vector<uint8_t> s, m;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            s.push_back(static_cast<uint8_t>(a));
            m.push_back(static_cast<uint8_t>(b));
        }
    }
    for (const auto& c : cases) {
        const Image::CContrastEnhancement enhancement(c.amount, c.offset);
        std::vector<uint8_t> out(s.size()), scalar(s.size());
        enhancement.ApplyRow(s.data(), m.data(), out.data(), static_cast<int>(s.size()));
        enhancement.ApplyRowScalar(s.data(), m.data(), scalar.data(), static_cast<int>(s.size()));
        EXPECT_EQ(out, scalar) << c.amount << " " << c.offset;
        for (size_t i = 0; i < s.size(); ++i) {
            const long long v = s[i] + static_cast<long long>(std::abs(s[i] - m[i])) * c.amount / 100 - c.offset;
            ASSERT_EQ(out[i], std::min(255LL, std::max(0LL, v))) << c.amount << " " << c.offset << " s " << int(s[i])
                                                                  << " m " << int(m[i]);
        }
    }
}

TEST(DoublePageSplitSteps, WhatASplitLineMeasures)
{
    // A vertical line: no skew, the rectangles either side of it over the whole frame.
    Image::CSplitMeasures vertical = Image::MeasureSplit(2000, 1400, 960, 960, 1);
    EXPECT_EQ(vertical.Angle, 0.0);
    EXPECT_EQ(vertical.LeftPageWidth, 960);
    EXPECT_EQ(vertical.Left, LObj::CRect(0, 0, 960, 1399));
    EXPECT_EQ(vertical.Right, LObj::CRect(960, 0, 1999, 1399));
    vertical = Image::MeasureSplit(1400, 2000, 700, 700, 2);
    EXPECT_EQ(vertical.Angle, -90.0);
    EXPECT_EQ(vertical.Right, LObj::CRect(700, 0, 1399, 1999));
    // Leaning right downwards: the distance to (0, H); the turned frame's corner triangles left out.
    const Image::CSplitMeasures right = Image::MeasureSplit(1000, 800, 480, 520, 1);
    EXPECT_NEAR(right.Angle, std::atan(40.0 / 800) * 57.29577951308232, 1e-12);
    const double length = std::sqrt(800.0 * 800 + 40 * 40);
    EXPECT_EQ(right.LeftPageWidth, static_cast<int>(520 * 800 / length + 0.5));
    const CSize turned = Image::ComputeRotatedSize(CSize(1000, 800), LObj::rational(right.Angle, 1e-06));
    EXPECT_EQ(right.Left, LObj::CRect(0, 0, right.LeftPageWidth, turned.Height - Image::RoundToInt(480 * 40 / length) - 1));
    EXPECT_EQ(right.Right, LObj::CRect(right.LeftPageWidth, Image::RoundToInt(40 * 480 / length), turned.Width - 1,
                               turned.Height - 1));
    // Leaning left: the distance to (0, 0).
    const Image::CSplitMeasures left = Image::MeasureSplit(1000, 800, 520, 480, 2);
    EXPECT_NEAR(left.Angle, -right.Angle - 90.0, 1e-12);
    EXPECT_EQ(left.LeftPageWidth, right.LeftPageWidth);
    EXPECT_EQ(left.Left, LObj::CRect(0, Image::RoundToInt(480 * 40 / length), left.LeftPageWidth, turned.Height - 1));
    EXPECT_EQ(left.Right, LObj::CRect(left.LeftPageWidth, 0, turned.Width - 1,
                              turned.Height - Image::RoundToInt(40 * 480 / length) - 1));
    // Sides whose squares pass 32 bits.
    const Image::CSplitMeasures huge = Image::MeasureSplit(40000, 40000, 0, 40000, 1);
    EXPECT_EQ(huge.LeftPageWidth, static_cast<int>(40000.0 * 40000 / std::sqrt(2 * 40000.0 * 40000) + 0.5));
    EXPECT_EQ(huge.Right.top, 0);
}
