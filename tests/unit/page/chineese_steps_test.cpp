// The Chineese matrix's pixel rules and the levels cut points: worked values, and the 8-bit counters that wrap.
#include <vector>
#include <gtest/gtest.h>
#include "page/chineesematrixtransformer.h"

TEST(ChineeseSteps, DirectInkByLumaAndRed)
{
    EXPECT_EQ(Image::ChineeseDirectInk(255, 255), 0);
    EXPECT_EQ(Image::ChineeseDirectInk(0, 0), 205);
    EXPECT_EQ(Image::ChineeseDirectInk(76, 255), 0); // pure red: t = 255
    // 255 (1 - 85 / 170) = 127.5 rounds away from zero to 128, kept; luma 169 gives 125.2, below the threshold.
    EXPECT_EQ(Image::ChineeseDirectInk(170, 170), 205 - 128);
    EXPECT_EQ(Image::ChineeseDirectInk(169, 169), 205);
    EXPECT_EQ(Image::ChineeseDirectInk(100, 103), 205 - 30);
    EXPECT_EQ(Image::ChineeseTopHatSourceInk(255, 255), 50); // e = 205
    EXPECT_EQ(Image::ChineeseTopHatSourceInk(0, 0), 255);
    EXPECT_EQ(Image::ChineeseTopHatSourceInk(100, 40), 255);
}

TEST(ChineeseSteps, LevelsCutsWrap)
{
    int64_t histogram[256] = {};
    uint8_t light = 0, dark = 0;
    // All 0: the light cut passes bin 0, the dark cut wraps past 0 to 255.
    histogram[0] = 1000;
    Image::FindLevelsCuts(histogram, 1000, 0.9, 0.01, light, dark);
    EXPECT_EQ(255 - light, 254);
    EXPECT_EQ(255 - dark, 0);
    // All 255: the light cut wraps past 255 to 0.
    histogram[0] = 0;
    histogram[255] = 1000;
    Image::FindLevelsCuts(histogram, 1000, 0.9, 0.01, light, dark);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(dark, 254);
    // 100 pixels spread over 0..99: 90 light ones end at bin 89, the darkest one at 99.
    histogram[255] = 0;
    for (int v = 0; v < 100; ++v) {
        histogram[v] = 1;
    }
    Image::FindLevelsCuts(histogram, 100, 0.9, 0.01, light, dark);
    EXPECT_EQ(light, 90);
    EXPECT_EQ(dark, 98);
    // No pixels: nothing is passed.
    const int64_t none[256] = {};
    Image::FindLevelsCuts(none, 0, 0.9, 0.01, light, dark);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(dark, 255);
}

TEST(ChineeseSteps, BlendRowLikeItsScalarTwin)
{
    // Every pair of bytes at every percent, in rows long enough for the vector road and a tail.
    std::vector<uint8_t> a(256 * 256 + 7), s(a.size()), vector(a.size()), scalar(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(i);
        s[i] = static_cast<uint8_t>(i >> 8);
    }
    for (int p = 0; p <= 100; ++p) {
        Image::BlendRow(a.data(), s.data(), vector.data(), static_cast<int>(a.size()), p);
        Image::BlendRowScalar(a.data(), s.data(), scalar.data(), static_cast<int>(a.size()), p);
        ASSERT_EQ(vector, scalar) << "percent " << p;
    }
    EXPECT_EQ(scalar[255 + 256 * 255], 255);
}
