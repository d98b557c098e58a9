// The integer HSL of equalization and colour suppression: the worked colours, hue against the circle's angle
// on every colour, the round trip within 7 and exact for equal channels; the clusterization's HSV and bins.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "color/colorclusterization.h"
#include "color/huechroma.h"

namespace {

// Packs the channels in blue, green, red order and returns three results: m, the sum of the
// largest and smallest channel, c, their difference, and the hue h. Inputs must be 0 to 255, as
// the cast to a byte would wrap others.
void HueChroma(int b, int g, int r, int32_t& m, int32_t& c, uint8_t& h)
{
    const uint8_t bgr[3] = { uint8_t(b), uint8_t(g), uint8_t(r) };
    Image::ConvertRGBToHueChroma(bgr, m, c, h);
}

} // namespace

TEST(HueChroma, WorkedColours)
{
    // The last three fields are the colour after the round trip, which need not equal the input:
    // pure red comes back as 6, 0, 254.
    const struct {
        int B, G, R, H, S, L, BackB, BackG, BackR;
    } cases[] = {
        { 0, 0, 255, 255, 255, 127, 6, 0, 254 },
        { 64, 128, 192, 21, 129, 128, 64, 127, 192 },
    };
    for (const auto& c : cases) {
        int32_t m, chroma;
        uint8_t h;
        HueChroma(c.B, c.G, c.R, m, chroma, h);
        EXPECT_EQ(h, c.H);
        EXPECT_EQ(Image::SaturationOf(m, chroma), c.S);
        // The lightness is m / 2 rounded down. Red has m = 255 and gives 127; the second colour
        // has m = 192 + 64 = 256 and gives 128.
        EXPECT_EQ(m / 2, c.L);
        const uint8_t hsl[3] = { h, uint8_t(Image::SaturationOf(m, chroma)), uint8_t(m / 2) };
        uint8_t bgr[3];
        Image::ConvertHSLToRGBQ15(hsl, bgr);
        EXPECT_EQ(bgr[0], c.BackB);
        EXPECT_EQ(bgr[1], c.BackG);
        EXPECT_EQ(bgr[2], c.BackR);
    }
}

TEST(HueChroma, EveryColourAgainstTheCircleAndBack)
{
    // Misses are counted and compared once at the end, so a broken formula does not print a
    // failure for each of the 16.7 million colours.
    int hueFar = 0, tripFar = 0;
    for (int b = 0; b < 256; ++b) {
        for (int g = 0; g < 256; ++g) {
            for (int r = 0; r < 256; ++r) {
                int32_t m, c;
                uint8_t h;
                HueChroma(b, g, r, m, c, h);
                const int max = std::max({ b, g, r }), min = std::min({ b, g, r });
                // The sum and difference are exact, so the first mismatch ends the test.
                ASSERT_EQ(m, max + min);
                ASSERT_EQ(c, max - min);
                // With equal channels the angle is undefined, so the hue is compared for chromatic
                // colours alone.
                if (c > 0) {
                    // The hue as an angle of the colour circle, 256 steps around, red at 0.
                    const double angle = std::atan2(std::sqrt(3.0) * (g - b), 2.0 * r - g - b);
                    // Adding 256 before the remainder lifts negative angles: pure blue lies at
                    // -120 degrees, or -85.3 steps, and becomes 170.7.
                    const double expected = std::fmod(angle / (2 * M_PI) * 256 + 256, 256);
                    const double apart = std::fabs(expected - h);
                    // The shorter way round is taken. Pure red has hue 255 against an expected 0,
                    // which is 1 step apart and not 255.
                    hueFar += std::min(apart, 256 - apart) > 6;
                }
                const uint8_t hsl[3] = { h, uint8_t(Image::SaturationOf(m, c)), uint8_t(m / 2) };
                uint8_t back[3];
                Image::ConvertHSLToRGBQ15(hsl, back);
                const uint8_t in[3] = { uint8_t(b), uint8_t(g), uint8_t(r) };
                for (int k = 0; k < 3; ++k) {
                    tripFar += std::abs(back[k] - in[k]) > 7;
                }
                if (c == 0) {
                    // All three channels equal b here, so comparing with b covers the whole pixel.
                    ASSERT_TRUE(back[0] == b && back[1] == b && back[2] == b) << b;
                }
            }
        }
    }
    EXPECT_EQ(hueFar, 0);
    EXPECT_EQ(tripFar, 0);
}

// Every colour against the rule's integer divisions, so that no quotient taken another way slips.
TEST(ColorClusterHSV, EveryColourFollowsTheIntegerRule)
{
    int far = 0;
    for (int b = 0; b < 256; ++b) {
        for (int g = 0; g < 256; ++g) {
            for (int r = 0; r < 256; ++r) {
                const int max = std::max({ b, g, r }), min = std::min({ b, g, r }), d = max - min;
                int h = 0, s = 0;
                // Gray keeps hue and saturation 0. Black has d = 0 too, so the division by max is
                // never by zero.
                if (d > 0) {
                    // h6 is the hue in units where the full circle is 6 * d. Blue 10, green 0, red
                    // 255 gives 5 * 255 + 255 - 10 = 1520, and 1520 * 255 / 1530 is 253. The order
                    // settles ties: pure red takes the first branch and gets 255, not 0.
                    const int h6 = max == r ? (min == g ? 5 * d + max - b : d - max + g)
                        : max == g          ? (min == b ? d - r + max : 3 * d - max + b)
                                            : (min == r ? 3 * d - g + max : 5 * d - max + r);
                    h = h6 * 255 / (6 * d);
                    s = d * 255 / max;
                }
                const uint8_t bgr[3] = { uint8_t(b), uint8_t(g), uint8_t(r) };
                uint8_t hsv[3];
                Image::ConvertRGBToHSV(bgr, hsv);
                // The third component is the mean of the channels, not their maximum as in the
                // usual HSV.
                far += hsv[0] != h || hsv[1] != s || hsv[2] != (b + g + r) / 3;
            }
        }
    }
    EXPECT_EQ(far, 0);
}

TEST(ColorClusterHSV, HuesBinsAndDistances)
{
    const struct {
        int B, G, R, H, Bin;
    } cases[] = { { 0, 0, 255, 255, 51 }, { 10, 0, 255, 253, 50 }, { 0, 10, 255, 1, 0 } };
    for (const auto& c : cases) {
        const uint8_t bgr[3] = { uint8_t(c.B), uint8_t(c.G), uint8_t(c.R) };
        uint8_t hsv[3];
        Image::ConvertRGBToHSV(bgr, hsv);
        EXPECT_EQ(hsv[0], c.H);
        // Five hue values share a bin, so hues 0 to 255 fill bins 0 to 51.
        EXPECT_EQ(hsv[0] / 5, c.Bin);
    }
    // Hue bins 0 and 51 lie 9 apart on the circle of 60.
    const Image::CColorCentre a{ 0, 28, 9 }, b{ 51, 28, 9 };
    // Saturation and value agree, so the hue alone counts: 60 - 51 = 9, squared 81.
    EXPECT_EQ(Image::ClusterDistance(a, b), 81);
    // One chromatic: the square of its saturation bin, beside the value.
    EXPECT_EQ(Image::ClusterDistance(a, Image::CColorCentre{ 255, 0, 7 }), 4 + 28 * 28);
    for (int bin : { 0, 29, 30, 30 + 5 + 30 * 3 + 900 * 51 }) {
        const Image::CColorCentre centre = Image::BinCentre(bin);
        // Multiplying by the bin widths gives the lowest values of the bin; hue bin 51 becomes 255
        // and still fits a byte.
        const uint8_t hsv[3] = { uint8_t(centre.H * 5), uint8_t(centre.S * 9), uint8_t(centre.V * 9) };
        // Bins below 30 hold grays, so mapping back is required for chromatic bins from 30 up.
        if (bin >= 30 && centre.IsChromatic()) {
            EXPECT_EQ(Image::ColorBin(hsv), bin);
        }
    }
    const uint8_t gray[3] = { 90, 90, 90 };
    uint8_t hsv[3];
    Image::ConvertRGBToHSV(gray, hsv);
    // The value is 90, and 90 / 9 = 10 is the gray bin.
    EXPECT_EQ(Image::ColorBin(hsv), 10);
}
