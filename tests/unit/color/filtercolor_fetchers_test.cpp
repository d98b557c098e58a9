// The colour filter's fetchers and steps: the hue windows and chroma, the lightness stretch, the binarization's
// runs, the background, the neighbourhood filter and the gated smoothing against naive references written here
// from the formulas, and the checks of every fetcher.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "color/colorfilter.h"
#include "color/filtercolorbinarizationfetcher.h"
#include "color/hslimagefetcher.h"
#include "color/rgbbackgroundfetcher.h"
#include "color/rgbdynrangeimagefetcher.h"
#include "color/rgbfiltercolorfetcher.h"
#include "color/rgbprefiltercolorfetcher.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Half the sum of the largest and smallest channel, rounded down: channels 10, 20 and 31 give 41 /
// 2 = 20. The naive references of both the neighbourhood filter and the smoothing use it, so a
// change here moves both expectations.
int Lightness(const CPixels& p, int x, int y)
{
    const int b = p.At(x, y, 0), g = p.At(x, y, 1), r = p.At(x, y, 2);
    return (std::max({ b, g, r }) + std::min({ b, g, r })) / 2;
}

// Draws from the shared crt_rand sequence without seeding it, so a caller that wants repeatable
// masks calls crt_srand first. About one pixel in three comes out black.
CPixels RandomMask(int width, int height)
{
    CPixels mask = MakePixels(Image::C_BW, width, height);
    for (uint8_t& v : mask.Data) {
        // The comparison yields exactly 0 or 1, one value per pixel.
        v = crt_rand() % 3 == 0;
    }
    return mask;
}

// Region art in which '#' is inside and about a quarter of the cells are holes. It continues the
// same crt_rand sequence as RandomMask, so swapping the calls in a test changes both results.
CArt RandomArt(int width, int height)
{
    CArt art(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (std::string& row : art) {
        for (char& c : row) {
            c = crt_rand() % 4 == 0 ? '.' : '#';
        }
    }
    return art;
}

// Probes the windows at their edges: window 1 still takes hue 140 but not 141, window 3 takes 82
// but not 83. Hue 16 fails window 0 yet passes window 3, so the index matters and not just the
// hue.
TEST(FilterColorFetchers, HueWindowsAndChroma)
{
    EXPECT_FALSE(Image::PassesHueWindow(16, 0));
    EXPECT_TRUE(Image::PassesHueWindow(16, 3));
    EXPECT_TRUE(Image::PassesHueWindow(212, 0));
    EXPECT_TRUE(Image::PassesHueWindow(140, 1));
    EXPECT_FALSE(Image::PassesHueWindow(141, 1));
    EXPECT_TRUE(Image::PassesHueWindow(230, 2));
    EXPECT_TRUE(Image::PassesHueWindow(82, 3));
    EXPECT_FALSE(Image::PassesHueWindow(83, 3));
    // Valid colour indices are 0 to 3; the first value beyond each end must raise the error
    // instead of picking a window.
    EXPECT_INTERNAL_ERROR(Image::PassesHueWindow(10, 4), "filtercolorcommon", 137);
    EXPECT_INTERNAL_ERROR(Image::PassesHueWindow(10, -1), "filtercolorcommon", 137);
    // Chroma is the saturation scaled by the distance of the lightness from the nearer end.
    // Lightness 128 still counts as 128, while 200 counts as 255 - 200 = 55; zero saturation gives
    // zero.
    EXPECT_EQ(Image::FilterChroma(255, 128), 128);
    EXPECT_EQ(Image::FilterChroma(255, 200), 55);
    EXPECT_EQ(Image::FilterChroma(0, 100), 0);
}

// The range 50 to 200 is spread over 0 to 255: lightness 125 becomes 75 * 255 / 150 = 127.5, cut
// to 127, and 230 lies past the upper end and is held at 255.
TEST(FilterColorFetchers, LightnessStretch)
{
    // Gray HSL pixels (S = 0) come back gray at the stretched lightness; outside the region unchanged.
    const std::vector<uint8_t> ls = { 50, 125, 200, 230, 10 };
    std::vector<uint8_t> bytes;
    for (uint8_t l : ls) {
        // In an HSL image channel 0 holds the lightness and channel 2 the hue, the reverse of the
        // array that ConvertRGBToHSL fills.
        bytes.insert(bytes.end(), { l, 0, 255 });
    }
    const LObj::CPtr<Image::IImage> hsl = MakeRGBImage(5, 1, bytes);
    // The right edge is exclusive, so the region takes x from 0 to 3 and the fifth pixel stays
    // outside.
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(0, 0, 4, 1));
    const CPixels out = ReadPixels(LazyImageOf(LObj::CPtr<Image::CRGBDynRangeImageFetcher>(
        new Image::CRGBDynRangeImageFetcher(hsl.Ptr(), region.Ptr(), 50, 200))).Ptr());
    const int expected[] = { 0, 127, 255, 255 };
    for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(out.At(x, 0, c), expected[x]) << x;
        }
    }
    // Outside the region the bytes are passed on as they came, still HSL: lightness 10 and hue
    // 255, not a gray of 10.
    EXPECT_EQ(out.At(4, 0, 0), 10);
    EXPECT_EQ(out.At(4, 0, 2), 255);
}

TEST(FilterColorFetchers, BinarizationRunsEndWithTheRegionsRuns)
{
    // Black everywhere, hue 255 (colour 0's window): the black runs are the region's runs, never joined.
    const LObj::CPtr<Image::IImage> colours = MakeRGBImage(10, 2, std::vector<uint8_t>(60, 0));
    std::vector<uint8_t> hslBytes;
    for (int i = 0; i < 20; ++i) {
        // Index 13 is x = 3 of the second row. Its hue 100 lies outside window 0, so that pixel
        // turns white and splits a run that the region itself leaves whole.
        hslBytes.insert(hslBytes.end(), { 0, 0, static_cast<uint8_t>(i == 13 ? 100 : 255) });
    }
    const LObj::CPtr<Image::IImage> hsl = MakeRGBImage(10, 2, hslBytes);
    const LObj::CPtr<Image::IRegion> region = MakeRegion({ "..###.####", "##########" });
    const LObj::CPtr<Image::IImage> bw = LazyImageOf(LObj::CPtr<Image::CFilterColorBinarizationFetcher>(
        new Image::CFilterColorBinarizationFetcher(colours.Ptr(), hsl.Ptr(), region.Ptr(), 0, 0)));
    // The gap in the first row comes from the region, the one in the second row from the hue.
    EXPECT_SAME_PIXELS(ReadPixels(bw.Ptr()), PixelsFromArt({ "..###.####", "###.######" }));
    const LObj::CPtr<Image::IRLEImageReader> reader = Image::GetRLEReader(bw.Ptr());
    // Runs are half-open. A joined run [2,10) would also blacken x = 5, which is outside the
    // region.
    EXPECT_EQ(LineText(reader->GetLine(0)), "[2,5) [6,10)");
    // A line obtained with GetLine is handed back under the same index once its text has been
    // compared.
    reader->ReleaseLine(0);
}

// A pixel keeps its colour when it is inside the region and black in at least one of the two
// masks; otherwise it becomes white.
TEST(FilterColorFetchers, BackgroundKeepsTheMasksInsideTheRegion)
{
    // One seed covers both masks and the art, which are drawn in this order; an extra draw in
    // between would change those after it.
    crt_srand(4);
    const CPixels colours = ReadPixels(MakeRandomImage(Image::C_RGB, 13, 6, 3).Ptr());
    const CPixels a = RandomMask(13, 6), b = RandomMask(13, 6);
    const CArt art = RandomArt(9, 4);
    // The 9 x 4 art placed at (2, 1) leaves a border on all four sides of the 13 x 6 image, so
    // pixels beyond the region's bounds are tested as well as its holes.
    const LObj::CPtr<Image::IRegion> region = MakeRegion(art, LObj::CPoint(2, 1));
    CPixels expected = MakePixels(Image::C_RGB, 13, 6, 255);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 13; ++x) {
            // The bounds are tested before the art is indexed, since y - 1 and x - 2 would
            // otherwise run outside it. Image pixel (2, 1) is art cell (0, 0).
            const bool inside = y >= 1 && y < 5 && x >= 2 && x < 11 && art[y - 1][x - 2] == '#';
            if (inside && (a.At(x, y) || b.At(x, y))) {
                for (int c = 0; c < 3; ++c) {
                    expected.At(x, y, c) = colours.At(x, y, c);
                }
            }
        }
    }
    const LObj::CPtr<Image::IImage> out = LazyImageOf(LObj::CPtr<Image::CRGBBackgroundFetcher>(new Image::CRGBBackgroundFetcher(
        ImageFromPixels(colours).Ptr(), ImageFromPixels(a).Ptr(), ImageFromPixels(b).Ptr(), region.Ptr())));
    EXPECT_SAME_PIXELS(ReadPixels(out.Ptr()), expected);
}

// The neighbourhood decision of one pixel from the formulas: window means over 7 x 7 clipped to the image.
bool Whitened(const CPixels& d, const CPixels& m, int x, int y, int colour)
{
    // The centre's lightness is the reference for the weights below, and its mask value decides
    // which neighbours count.
    const int l0 = Lightness(d, x, y);
    const bool black = m.At(x, y) != 0;
    int64_t sums[3] = { 0, 0, 0 }, weight = 0;
    // The window reaches three pixels each way and is cut at the image edges, so the corner pixel
    // of a large image sees 4 x 4 pixels.
    for (int v = std::max(y - 3, 0); v < std::min(d.Height, y + 4); ++v) {
        for (int u = std::max(x - 3, 0); u < std::min(d.Width, x + 4); ++u) {
            // Black pixels are averaged with black ones and white with white. The centre always
            // matches itself, so the weight is at least 1 and the division below is defined.
            if ((m.At(u, v) != 0) != black) {
                continue;
            }
            // Around a black centre, strictly darker neighbours count three times. A centre of
            // gray 85 with one black-masked neighbour of gray 0 gives (85 + 3 * 0) / 4 = 21; a
            // neighbour equally light would count once.
            const int w = black && Lightness(d, u, v) < l0 ? 3 : 1;
            for (int c = 0; c < 3; ++c) {
                sums[c] += w * d.At(u, v, c);
            }
            weight += w;
        }
    }
    uint8_t mean[3], hsl[3];
    for (int c = 0; c < 3; ++c) {
        // The mean is cut, not rounded, so the fetcher has to divide the same way to match.
        mean[c] = static_cast<uint8_t>(sums[c] / weight);
    }
    Image::ConvertRGBToHSL(mean, hsl);
    // Same folding of the lightness as in FilterChroma, written out here so that the reference
    // does not lean on that function.
    const int lc = hsl[2] <= 128 ? hsl[2] : 255 - hsl[2];
    // The chroma is cut to an integer before the test. At lightness 200, saturation 40 gives 40 *
    // 55 / 255 = 8 and fails, while 42 gives 9 and passes.
    const bool coloured = Image::IsHueOfColor(hsl[0], colour) && static_cast<int>(hsl[1] * lc / 255.0) > 8;
    // A light mean whitens a pixel that is white in the mask whatever its hue; a black one needs
    // the colour test to pass.
    return coloured || (!black && hsl[2] >= 200);
}

TEST(FilterColorFetchers, NeighbourhoodFilterAgainstTheNaiveWindows)
{
    crt_srand(9);
    unsigned seed = 40;
    // The first two sizes are smaller than the 7 x 7 window, so it is clipped on opposite sides at
    // once; the last two also have pixels whose window fits whole.
    for (const CSize size : { CSize(1, 1), CSize(5, 3), CSize(11, 9), CSize(20, 14) }) {
        for (int colour = 0; colour < 4; ++colour) {
            // Few colours, so that means fall on both sides of the tests.
            CPixels d = ReadPixels(MakeRandomImage(Image::C_RGB, size.Width, size.Height, seed++).Ptr());
            for (uint8_t& v : d.Data) {
                // Maps each channel to 0, 85, 170 or 255: a value of 200 gives 3 * 85 = 255.
                v = static_cast<uint8_t>(v / 64 * 85);
            }
            const CPixels m = RandomMask(size.Width, size.Height);
            const CArt art = RandomArt(size.Width, size.Height);
            const LObj::CPtr<Image::IRegion> region = MakeRegion(art);
            CPixels expected = d;
            for (int y = 0; y < size.Height; ++y) {
                for (int x = 0; x < size.Width; ++x) {
                    // The decision reads d and not expected, so a pixel already whitened does not
                    // enter its neighbours' means.
                    if (art[y][x] == '#' && Whitened(d, m, x, y, colour)) {
                        for (int c = 0; c < 3; ++c) {
                            expected.At(x, y, c) = 255;
                        }
                    }
                }
            }
            const LObj::CPtr<Image::IImage> dImage = ImageFromPixels(d), mImage = ImageFromPixels(m);
            const LObj::CPtr<Image::IImage> out = LazyImageOf(LObj::CPtr<Image::CRGBFilterColorFetcher>(
                new Image::CRGBFilterColorFetcher(dImage.Ptr(), mImage.Ptr(), region.Ptr(), colour)));
            // Reading backwards checks that window sums do not depend on rows being asked for from
            // the top down.
            EXPECT_SAME_PIXELS(ReadPixelsBackwards(out.Ptr()), expected);
        }
    }
}

// Each region pixel becomes the mean of those pixels in its 9 x 9 window whose lightness is within
// 10 of its own; the rest of the page stays as it was.
TEST(FilterColorFetchers, SmoothByLightnessAgainstTheNaiveWindow)
{
    unsigned seed = 70;
    // Width 61 is three steps of sixteen and 13 pixels over, 17 is one step and one over, and 1
    // and 3 are less than a step.
    for (const CSize size : { CSize(1, 1), CSize(3, 12), CSize(17, 10), CSize(61, 12) }) {
        CPixels source = ReadPixels(MakeRandomImage(Image::C_RGB, size.Width, size.Height, seed++).Ptr());
        // Close lightnesses, so that windows mix; rows wide enough for sixteen pixels a step and a tail.
        for (uint8_t& v : source.Data) {
            // Channels fall in 100 to 123, so two lightnesses differ by at most 23 and the gate of
            // 10 lets some neighbours in and keeps others out.
            v = static_cast<uint8_t>(100 + v % 24);
        }
        // The image creation has already advanced the seed, so the first art is drawn with 71.
        crt_srand(seed);
        const CArt art = RandomArt(size.Width, size.Height);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        const Image::CColorFilter filter(image.Ptr(), MakeRegion(art).Ptr(), 0, 2);
        CPixels expected = source;
        for (int y = 0; y < size.Height; ++y) {
            for (int x = 0; x < size.Width; ++x) {
                if (art[y][x] != '#') {
                    continue;
                }
                int sums[3] = { 0, 0, 0 }, n = 0;
                for (int v = std::max(y - 4, 0); v < std::min(size.Height, y + 5); ++v) {
                    for (int u = std::max(x - 4, 0); u < std::min(size.Width, x + 5); ++u) {
                        // The gate compares with the centre and includes a difference of exactly
                        // 10. The centre differs from itself by 0, so n is never zero.
                        if (std::abs(Lightness(source, u, v) - Lightness(source, x, y)) <= 10) {
                            for (int c = 0; c < 3; ++c) {
                                // Sums come from the untouched source; reading smoothed values
                                // would make the result depend on the scan order.
                                sums[c] += source.At(u, v, c);
                            }
                            ++n;
                        }
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    expected.At(x, y, c) = static_cast<uint8_t>(sums[c] / n);
                }
            }
        }
        EXPECT_SAME_PIXELS(ReadPixels(filter.SmoothByLightness(image.Ptr()).Ptr()), expected);
    }
}

TEST(FilterColorFetchers, NoPixelOfTheHueLeavesThePreFilterUnchanged)
{
    // Gray pixels only (hue 255, outside window 1): the table's base is infinite, but nothing passes the hue test.
    CPixels page = ReadPixels(MakeRandomImage(Image::C_Gray, 23, 9, 5).Ptr());
    CPixels rgb = MakePixels(Image::C_RGB, 23, 9);
    for (size_t i = 0; i < page.Data.size(); ++i) {
        // Equal channels have no chroma, which gives the page its single hue.
        rgb.Data[3 * i] = rgb.Data[3 * i + 1] = rgb.Data[3 * i + 2] = page.Data[i];
    }
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(rgb);
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(0, 0, 23, 9));
    const Image::CColorFilter filter(image.Ptr(), region.Ptr(), 1, 2);
    // The steps feed each other: the HSL image is needed for the stretch, and both results for the
    // table and the pre-filter.
    const LObj::CPtr<Image::IImage> hsl = filter.CreateHSLImage(image.Ptr());
    const LObj::CPtr<Image::IImage> stretched = filter.StretchLightness(image.Ptr(), hsl.Ptr(), 4);
    double table[256];
    filter.BuildPreFilterTable(stretched.Ptr(), hsl.Ptr(), table);
    // An infinite base still has a zeroth power of 1, while its first power is infinite.
    EXPECT_EQ(table[0], 1.0);
    EXPECT_TRUE(std::isinf(table[1]));
    // The result must equal the stretched image, not the original page; an infinite entry applied
    // to a pixel would show up here.
    EXPECT_SAME_PIXELS(ReadPixels(filter.PreFilterColor(stretched.Ptr(), hsl.Ptr()).Ptr()), ReadPixels(stretched.Ptr()));
}

TEST(FilterColorFetchers, DarkMarkThreshold)
{
    int h[256] = {};
    // An empty histogram has no bin to choose, and the answer is then the lower bound 120 itself.
    EXPECT_EQ(Image::CColorFilter::ChooseDarkMarkThreshold(h, 256), 120);
    // One hump far above 120: the first non-empty bin from 120 on.
    for (int i = 180; i < 200; ++i) {
        // The hump climbs from 600 at bin 180 to 1000 at 190 and falls to 640 at 199.
        h[i] = 1000 - 40 * std::abs(i - 190);
    }
    // A single count is enough to move the threshold down from the hump to 150.
    h[150] = 1;
    EXPECT_EQ(Image::CColorFilter::ChooseDarkMarkThreshold(h, 256), 150);
}

// The expected name and number tell which check fired, so a wrong argument caught by a different
// check fails the test too.
TEST(FilterColorFetchers, Checks)
{
    // The colour, black-and-white and gray images and the region share the size 4 x 3, so each
    // call below is wrong in just the argument under test.
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 4, 3, 1);
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#...", "....", ".#.." });
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 3, 1);
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(0, 0, 4, 3));
    const double table[256] = {};
    // A null source and a source of the wrong format are expected from the same check.
    EXPECT_INTERNAL_ERROR(Image::CHSLImageFetcher(nullptr, region.Ptr()), "hslimagefetcher", 14);
    EXPECT_INTERNAL_ERROR(Image::CHSLImageFetcher(gray.Ptr(), region.Ptr()), "hslimagefetcher", 14);
    EXPECT_INTERNAL_ERROR(Image::CRGBDynRangeImageFetcher(bw.Ptr(), region.Ptr(), 0, 255), "rgbdynrangeimagefetcher", 17);
    EXPECT_INTERNAL_ERROR(Image::CRGBPreFilterColorFetcher(nullptr, rgb.Ptr(), region.Ptr(), 0, table), "rgbprefiltercolorfetcher", 19);
    EXPECT_INTERNAL_ERROR(Image::CRGBPreFilterColorFetcher(rgb.Ptr(), gray.Ptr(), region.Ptr(), 0, table), "rgbprefiltercolorfetcher", 20);
    EXPECT_INTERNAL_ERROR(Image::CRGBFilterColorFetcher(gray.Ptr(), bw.Ptr(), region.Ptr(), 0), "rgbfiltercolorfetcher", 33);
    EXPECT_INTERNAL_ERROR(Image::CRGBFilterColorFetcher(rgb.Ptr(), nullptr, region.Ptr(), 0), "rgbfiltercolorfetcher", 34);
    // The mask has the right format but is 1 x 1 against 4 x 3, which reaches the size check
    // behind the format check.
    EXPECT_INTERNAL_ERROR(Image::CRGBFilterColorFetcher(rgb.Ptr(), MakeBWImage({ "#" }).Ptr(), region.Ptr(), 0), "rgbfiltercolorfetcher", 35);
    EXPECT_INTERNAL_ERROR(Image::CFilterColorBinarizationFetcher(nullptr, rgb.Ptr(), region.Ptr(), 0, 9), "filtercolorbinarizationfetcher", 9);
    EXPECT_INTERNAL_ERROR(Image::CFilterColorBinarizationFetcher(rgb.Ptr(), nullptr, region.Ptr(), 0, 9), "filtercolorbinarizationfetcher", 10);
    // The three arguments have checks of their own: 13 for the second mask, 12 for the first and
    // 11 for the colours.
    EXPECT_INTERNAL_ERROR(Image::CRGBBackgroundFetcher(rgb.Ptr(), bw.Ptr(), gray.Ptr(), region.Ptr()), "rgbbackgroundfetcher", 13);
    EXPECT_INTERNAL_ERROR(Image::CRGBBackgroundFetcher(rgb.Ptr(), nullptr, bw.Ptr(), region.Ptr()), "rgbbackgroundfetcher", 12);
    EXPECT_INTERNAL_ERROR(Image::CRGBBackgroundFetcher(nullptr, bw.Ptr(), bw.Ptr(), region.Ptr()), "rgbbackgroundfetcher", 11);
    const LObj::CPtr<Image::CHSLImageFetcher> hsl = new Image::CHSLImageFetcher(rgb.Ptr(), region.Ptr());
    const LObj::CPtr<Image::CRGBDynRangeImageFetcher> dyn = new Image::CRGBDynRangeImageFetcher(rgb.Ptr(), region.Ptr(), 0, 255);
    const LObj::CPtr<Image::CRGBPreFilterColorFetcher> pre = new Image::CRGBPreFilterColorFetcher(rgb.Ptr(), rgb.Ptr(), region.Ptr(), 0, table);
    const LObj::CPtr<Image::CRGBFilterColorFetcher> filter = new Image::CRGBFilterColorFetcher(rgb.Ptr(), bw.Ptr(), region.Ptr(), 0);
    const LObj::CPtr<Image::CFilterColorBinarizationFetcher> binarization =
        new Image::CFilterColorBinarizationFetcher(rgb.Ptr(), rgb.Ptr(), region.Ptr(), 0, 9);
    const LObj::CPtr<Image::CRGBBackgroundFetcher> background = new Image::CRGBBackgroundFetcher(rgb.Ptr(), bw.Ptr(), bw.Ptr(), region.Ptr());
    // The rows just outside an image of height 3. The writer is null, so each fetcher must test
    // the row before it touches the writer.
    for (int row : { -1, 3 }) {
        EXPECT_INTERNAL_ERROR(hsl->Fetch(row, nullptr), "hslimagefetcher", 25);
        EXPECT_INTERNAL_ERROR(dyn->Fetch(row, nullptr), "rgbdynrangeimagefetcher", 30);
        EXPECT_INTERNAL_ERROR(pre->Fetch(row, nullptr), "rgbprefiltercolorfetcher", 34);
        EXPECT_INTERNAL_ERROR(filter->Fetch(row, nullptr), "rgbfiltercolorfetcher", 27);
        EXPECT_INTERNAL_ERROR(binarization->Fetch(row, nullptr), "filtercolorbinarizationfetcher", 25);
        EXPECT_INTERNAL_ERROR(background->Fetch(row, nullptr), "rgbbackgroundfetcher", 29);
    }
    // An index of 4 at a hue test of a fetcher.
    const LObj::CPtr<Image::CRGBPreFilterColorFetcher> four = new Image::CRGBPreFilterColorFetcher(rgb.Ptr(), rgb.Ptr(), region.Ptr(), 4, table);
    // The constructor accepts index 4; the error appears when the pixels are read and the hue test
    // runs.
    EXPECT_INTERNAL_ERROR(ReadPixels(LazyImageOf(four).Ptr()), "filtercolorcommon", 137);
}

} // namespace
