// The steps of colour suppression: the background estimate on the worked pages, the map filters against
// naive references over windows clipped to the image, the weight tables' worked values.
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "color/colorsuppressfilter.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Gray pixels: their luminance is their value.
LObj::CPtr<Image::IImage> LuminancePage(const std::vector<std::pair<int, int>>& shares, int count)
{
    // Each share is a gray value and its pixel count, written as three equal bytes per pixel. The
    // counts have to add up to count, since the page is one row of that many pixels.
    std::vector<uint8_t> bgr;
    for (const auto& share : shares) {
        bgr.insert(bgr.end(), static_cast<size_t>(share.second) * 3, static_cast<uint8_t>(share.first));
    }
    return MakeRGBImage(count, 1, bgr);
}

CPixels Windowed(const CPixels& in, int radius, int kind) // 0 max, 1 min, 2 sum / 9
{
    CPixels out = in;
    for (int y = 0; y < in.Height; ++y) {
        for (int x = 0; x < in.Width; ++x) {
            // The minimum starts from the largest byte and the maximum and the sum from 0, so the
            // first pixel in the window always takes effect.
            int v = kind == 1 ? 255 : 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    // Pixels outside the image are skipped, neither mirrored nor read as 0. A zero
                    // would pull every minimum along the border down to 0.
                    if (xx < 0 || yy < 0 || xx >= in.Width || yy >= in.Height) {
                        continue;
                    }
                    const int p = in.At(xx, yy);
                    v = kind == 0 ? std::max(v, p) : kind == 1 ? std::min(v, p) : v + p;
                }
            }
            // The sum is divided by 9 even where the window is cut off, so means get darker
            // towards the edges: a corner with four pixels of 90 gives 360 / 9 = 40.
            out.At(x, y) = uint8_t(kind == 2 ? v / 9 : v);
        }
    }
    return out;
}

} // namespace

TEST(ColorSuppressionSteps, BackgroundBrightnessOfTheWorkedPages)
{
    const struct {
        std::vector<std::pair<int, int>> Shares; // luminance, pixel count
        int Expected;
    } cases[] = {
        { { { 230, 1000 } }, 230 },
        { { { 100, 1000 } }, 180 },
        { { { 100, 500 }, { 240, 500 } }, 240 },
        { { { 100, 950 }, { 240, 50 } }, 180 },
        { { { 255, 1000 } }, 254 },
    };
    for (const auto& c : cases) {
        // Half a page at 240 raises the estimate to 240, but a twentieth does not and leaves it at
        // 180, the same as a page of 100 alone. A fully white page gives 254, not 255.
        EXPECT_EQ(Image::EstimateBackgroundBrightness(LuminancePage(c.Shares, 1000).Ptr()), c.Expected);
    }
}

TEST(ColorSuppressionSteps, MapFiltersOverClippedWindows)
{
    // Every remainder of the sixteen-byte steps, and a saturated map (the largest sums).
    std::vector<CSize> sizes = { CSize(5, 5), CSize(17, 9), CSize(64, 33) };
    // These 32 widths in a row meet each remainder modulo 16 twice, with heights from 5 to 8.
    for (int width = 18; width < 50; ++width) {
        sizes.push_back(CSize(width, 5 + width % 4));
    }
    for (const CSize& size : sizes) {
        // Width 49 gets the all-white map. Nine pixels of 255 add up to 2295, so sums kept in
        // bytes would fail here.
        const LObj::CPtr<Image::IImage> map = size.Width == 49
            ? MakeGrayImage(size.Width, size.Height, std::vector<uint8_t>(size_t(size.Width) * size.Height, 255))
            : MakeRandomImage(Image::C_Gray, size.Width, size.Height, size.Width);
        const CPixels in = ReadPixels(map.Ptr());
        const LObj::CPtr<Image::IImageInfo> info = map->GetImageInfo();
        EXPECT_SAME_PIXELS(ReadPixels(Image::MaxFilter(map.Ptr(), 2, info.Ptr()).Ptr()), Windowed(in, 2, 0));
        EXPECT_SAME_PIXELS(ReadPixels(Image::MaxFilter(map.Ptr(), 1, info.Ptr()).Ptr()), Windowed(in, 1, 0));
        EXPECT_SAME_PIXELS(ReadPixels(Image::MinFilter(map.Ptr(), info.Ptr()).Ptr()), Windowed(in, 1, 1));
        EXPECT_SAME_PIXELS(ReadPixels(Image::MeanFilter(map.Ptr(), info.Ptr()).Ptr()), Windowed(in, 1, 2));
    }
    const LObj::CPtr<Image::IImage> small = MakeRandomImage(Image::C_Gray, 4, 9, 1);
    // A radius of 2 spans five columns and this map has four. The 5 by 5 map above is the smallest
    // one tried that is accepted.
    EXPECT_INTERNAL_ERROR(Image::MaxFilter(small.Ptr(), 2, small->GetImageInfo().Ptr()), "colorsuppressfilter", 320);
    const LObj::CPtr<Image::IImage> map = MakeRandomImage(Image::C_Gray, 9, 9, 1);
    const LObj::CPtr<Image::IImage> other = MakeRandomImage(Image::C_Gray, 10, 9, 1);
    // The map is one column wider than the image information passed with it; the two have to
    // agree.
    EXPECT_INTERNAL_ERROR(Image::MinFilter(other.Ptr(), map->GetImageInfo().Ptr()), "colorsuppressfilter", 304);
    EXPECT_INTERNAL_ERROR(Image::MeanFilter(MakeRandomImage(Image::C_RGB, 9, 9, 1).Ptr(), map->GetImageInfo().Ptr()),
        "colorsuppressfilter", 301);
}

TEST(ColorSuppressionSteps, WeightTablesWorkedValues)
{
    const Image::CSuppressionWeights w = Image::BuildWeightTables(25);
    EXPECT_EQ(w.HueDistance[10], 32768);
    EXPECT_EQ(w.HueDistance[60], 0);
    EXPECT_EQ(w.ColourChroma[9], 0);
    for (int32_t v : w.DarkChroma) {
        EXPECT_EQ(v, 32768);
    }
    // Hues lie on a circle of 256 steps, so the shorter way counts: from 250 it is 6 steps to the
    // wrap and 3 more. Opposite hues are 128 apart, the largest distance possible.
    EXPECT_EQ(Image::HueDistance(250, 3), 9);
    EXPECT_EQ(Image::HueDistance(0, 128), 128);
}
