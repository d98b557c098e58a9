// The box filter against window sums written from the formula (gray and RGB, small and large windows, the
// size limits, sums that need more than 32 bits), the SSE2 and AVX2 roads on every width remainder, the
// corner example, the noise estimates against brute force on both roads and the hand-worked constant pages,
// and every failure.
#include <gtest/gtest.h>
#include "support/simdroads.h"
#include "support/testsupport.h"
#include "toolset/boxsmoothfilter.h"
#include "oracles/boxsmooth_reference.h"

using namespace TestSupport;

namespace {

// Runs one filter over the whole image and copies the pixels out. The writer check also asserts
// that the result is a writable image, whatever kind the source was.
CPixels Smoothed(const Image::IImage* image, int windowWidth, int windowHeight)
{
    Image::CBoxSmoothFilter filter(CSize(windowWidth, windowHeight));
    LObj::CPtr<Image::IImage> result;
    filter.Smooth(result, image);
    EXPECT_NE(result->GetWriter(), nullptr);
    return ReadPixels(result.Ptr());
}

LObj::CPtr<Image::IImage> Constant(int width, int height, uint8_t ink)
{
    return MakeGrayImage(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, ink));
}

} // namespace

TEST(BoxSmoothFilter, SmoothsLikeTheWindowSums)
{
    // Colority 1 is gray and 2 is RGB. Several images are exactly as wide or as high as the
    // window, down to 3 x 3 under a 3 x 3 window, where each row and column lies at an edge.
    const struct {
        int colority, width, height, windowWidth, windowHeight;
    } cases[] = { { 1, 17, 11, 3, 3 }, { 2, 17, 11, 3, 3 }, { 1, 23, 9, 7, 3 }, { 2, 30, 14, 7, 3 },
        { 1, 12, 25, 5, 9 }, { 2, 41, 10, 5, 9 }, { 1, 70, 66, 65, 65 }, { 2, 66, 80, 65, 65 }, { 1, 7, 5, 7, 3 },
        { 2, 7, 4, 7, 3 }, { 1, 3, 3, 3, 3 }, { 1, 100, 3, 3, 3 }, { 1, 45, 50, 9, 49 } };
    unsigned seed = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colority << ": " << c.width << " x " << c.height << ", window "
                                        << c.windowWidth << " x " << c.windowHeight);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(c.colority, c.width, c.height, seed++);
        EXPECT_SAME_PIXELS(Smoothed(image.Ptr(), c.windowWidth, c.windowHeight),
            BoxSmoothReference::Smooth(ReadPixels(image.Ptr()), c.windowWidth, c.windowHeight));
    }
}

// The widest road takes 32 column sums a step and widens an RGB pixel at a time: rows of every remainder
// 1 ... 31 bytes beyond whole steps, gray and RGB, narrow and wide windows.
TEST(BoxSmoothFilter, SseAndAvxRoadsGiveTheSameBytes)
{
    TESSEL_SKIP_WITHOUT_AVX2();
    unsigned seed = 40;
    for (const CSize window : { CSize(3, 3), CSize(7, 5), CSize(21, 21) }) {
        for (int colority : { 1, 2 }) {
            // Forty widths in a row pass through every remainder of 32. RGB rows are 3 * width
            // bytes long, and as 3 and 32 have no common factor they pass through every remainder
            // too.
            for (int width = window.Width; width < window.Width + 40; ++width) {
                // The height goes from the window's own height to four rows more: width 23 under
                // the 21 x 21 window gives 21 + 3 = 24 rows.
                const int height = window.Height + width % 5;
                SCOPED_TRACE(testing::Message() << colority << ": " << width << " x " << height << ", window "
                                                << window.Width << " x " << window.Height);
                const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, width, height, seed++);
                // The same call runs once on each road. Comparing the roads first and then only
                // the second with the reference is enough to tie both to the formula.
                const auto roads = OnBothRoads([&] { return Smoothed(image.Ptr(), window.Width, window.Height); });
                EXPECT_SAME_PIXELS(roads.first, roads.second);
                EXPECT_SAME_PIXELS(roads.second,
                    BoxSmoothReference::Smooth(ReadPixels(image.Ptr()), window.Width, window.Height));
            }
        }
    }
}

TEST(BoxSmoothFilter, CornersAndConstantPages)
{
    // (4·corner + 2·right + 2·below + diagonal + 4) / 9 at the top left.
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(4, 3, { 10, 200, 7, 9, 50, 31, 0, 255, 8, 90, 1, 2 });
    // At a corner the window covers just four pixels and the positions outside repeat them, hence
    // the weights 4, 2, 2 and 1. Adding 4, half of 9 rounded down, rounds to nearest: 575 / 9
    // gives 63.
    const CPixels smoothed = Smoothed(image.Ptr(), 3, 3);
    EXPECT_EQ(smoothed.At(0, 0), (4 * 10 + 2 * 200 + 2 * 50 + 31 + 4) / 9);
    EXPECT_EQ(smoothed.At(3, 2), (4 * 2 + 2 * 1 + 2 * 255 + 0 + 4) / 9);
    for (int window : { 3, 5, 11 }) {
        for (uint8_t ink : { 0, 77, 255 }) {
            const LObj::CPtr<Image::IImage> flat = Constant(23, 12, ink);
            // The mean of equal values must be that value again, at the edges too, so a wrong
            // weight or rounding term shows at once. Inks 0 and 255 check both ends of the range.
            EXPECT_SAME_PIXELS(Smoothed(flat.Ptr(), window, window), ReadPixels(flat.Ptr()));
        }
    }
}

// Windows from 2^23 values on count their sums in 64 bits (255 over 2903 x 2903 leaves 31 bits), those
// just below divide through the 32-bit reciprocal: both give the reference on the rows checked.
TEST(BoxSmoothFilter, LargestWindowsCountWide)
{
    // 2903 * 2903 is 8427409 values, just above 2^23 = 8388608, and 255 times that is 2148989295,
    // more than a signed 32-bit sum can hold. The 2895 x 2897 window has 8386815 values and stays
    // below both limits.
    const int side = 2903;
    const LObj::CPtr<Image::IImage> black = Constant(side, side, 255);
    const CPixels flat = Smoothed(black.Ptr(), side, side);
    EXPECT_EQ(std::count(flat.Data.begin(), flat.Data.end(), 255), static_cast<long>(flat.Data.size()));

    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, side, side, 5);
    const CPixels source = ReadPixels(image.Ptr());
    for (const CSize window : { CSize(side, side), CSize(2895, 2897) }) {
        SCOPED_TRACE(window.Width);
        const CPixels smoothed = Smoothed(image.Ptr(), window.Width, window.Height);
        // Only rows 0, 1, 1451 and 2902 are requested from the reference, so the loop below may
        // read expected at these rows alone.
        const std::vector<int> rows = { 0, 1, side / 2, side - 1 };
        const CPixels expected = BoxSmoothReference::Smooth(source, window.Width, window.Height, rows);
        for (int y : rows) {
            for (int x = 0; x < side; ++x) {
                ASSERT_EQ(smoothed.At(x, y), expected.At(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(BoxSmoothFilter, NoiseOfConstantPages)
{
    Image::CBoxSmoothFilter filter(CSize(3, 3));
    double sigma = -1;
    // This call binds sigma by reference and the next one passes its address, so both overloads
    // are used. Ink 128 lies within the accepted means and has no spread, which gives exactly 0.
    filter.EstimateNoiseSigma(Constant(30, 25, 128).Ptr(), sigma);
    EXPECT_EQ(sigma, 0.0);
    // No window mean in 52 ... 203: the starting value stays.
    filter.EstimateNoiseSigma(Constant(22, 22, 30).Ptr(), &sigma);
    EXPECT_NEAR(sigma, 2206.7119048, 1e-7);
    // The starting value is the largest 32-bit int, divided by 441 = 21 * 21 before the root is
    // taken. The estimate therefore works on 21 x 21 windows although this filter was built with 3
    // x 3.
    EXPECT_EQ(sigma, std::sqrt(2147483647 / 441.0));

    LObj::CArray<double> bands;
    bands.SetSize(4);
    filter.EstimateBandDispersions(Constant(21, 21, 200).Ptr(), bands);
    // Four bands split the 256 means into steps of 64, so 200 falls into the last one and gives
    // dispersion 0. Bands that received no window hold -1, which tells them from bands without
    // spread.
    EXPECT_EQ(std::vector<double>(bands.GetPtr(), bands.GetPtr() + 4), (std::vector<double>{ -1.0, -1.0, -1.0, 0.0 }));
    // No band: nothing to fill.
    LObj::CArray<double> none;
    filter.EstimateBandDispersions(Constant(21, 21, 200).Ptr(), none);
    EXPECT_EQ(none.Size(), 0);
}

TEST(BoxSmoothFilter, NoiseLikeBruteForce)
{
    // Text-like ink: random pixels over a gradient, so that windows fall in and out of 52 ... 203.
    const struct {
        int width, height;
        unsigned seed;
    } cases[] = { { 22, 22, 1 }, { 37, 29, 2 }, { 64, 23, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CPixels pixels = ReadPixels(MakeRandomImage(1, c.width, c.height, c.seed).Ptr());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Dividing by 4 leaves noise of 0 ... 63 on top of the gradient, and the sum wraps
                // at 256: a random 200 at (30, 20) becomes 50 + 180 + 40 = 270, stored as 14.
                pixels.At(x, y) = static_cast<uint8_t>((pixels.At(x, y) / 4 + 6 * x + 2 * y) % 256);
            }
        }
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(pixels);
        for (const auto road : { Image::Simd::TRoad::Sse2, Image::Simd::TRoad::Avx2 }) {
            // The scope selects the road for this pass of the loop only. The trace then prints the
            // road actually in force, not the one asked for.
            CRoadScope scope(road);
            SCOPED_TRACE(Image::Simd::RoadName(Image::Simd::Road()));
            Image::CBoxSmoothFilter filter(CSize(5, 3));
            double sigma = -1;
            filter.EstimateNoiseSigma(image.Ptr(), sigma);
            // Neither reference takes the filter's window: the 5 x 3 given to the constructor must
            // not influence the estimates. The doubles are compared without tolerance, so the
            // reference has to reach the same rounding.
            EXPECT_EQ(sigma, BoxSmoothReference::Sigma(pixels));
            // 3 and 7 do not divide 256, so the band limits fall between whole values. 256 gives
            // each mean its own band, and 300 leaves some bands that no mean can reach.
            for (int count : { 1, 3, 7, 256, 300 }) {
                LObj::CArray<double> bands;
                bands.SetSize(count);
                filter.EstimateBandDispersions(image.Ptr(), bands);
                EXPECT_EQ(std::vector<double>(bands.GetPtr(), bands.GetPtr() + count),
                    BoxSmoothReference::Bands(pixels, count))
                    << count << " bands";
            }
        }
    }
}

TEST(BoxSmoothFilter, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#.#.#.#.#.#.#.#.#.#.#.#.#" });
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 30, 30, 1);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 30, 30, 1);
    LObj::CPtr<Image::IImage> result;
    double sigma = 0;
    LObj::CArray<double> bands;
    bands.SetSize(2);
    Image::CBoxSmoothFilter filter(CSize(7, 3));
    // Each entry pairs a call with the position of the check that must refuse it, so the order of
    // checks is tested too. For example -1 is odd, passes the parity checks and is caught by the
    // minimum size, and the one-row bitonal image is refused for its kind before its height
    // matters. The noise estimate needs 22 pixels each way, the band dispersions 21.
    const struct {
        std::function<void()> call;
        int line;
    } cases[] = {
        { [] { Image::CBoxSmoothFilter(CSize(4, 3)); }, 25 },
        { [] { Image::CBoxSmoothFilter(CSize(3, 6)); }, 26 },
        { [] { Image::CBoxSmoothFilter(CSize(1, 3)); }, 27 },
        { [] { Image::CBoxSmoothFilter(CSize(3, -1)); }, 27 },
        { [&] { filter.Smooth(result, nullptr); }, 50 },
        { [&] { filter.Smooth(result, bw.Ptr()); }, 53 },
        { [&] { filter.Smooth(result, MakeRandomImage(1, 6, 9, 2).Ptr()); }, 306 },
        { [&] { filter.Smooth(result, MakeRandomImage(2, 6, 9, 2).Ptr()); }, 306 },
        { [&] { filter.Smooth(result, MakeRandomImage(1, 9, 2, 2).Ptr()); }, 307 },
        { [&] { filter.EstimateNoiseSigma(nullptr, sigma); }, 74 },
        { [&] { filter.EstimateNoiseSigma(rgb.Ptr(), sigma); }, 77 },
        { [&] { filter.EstimateNoiseSigma(MakeRandomImage(1, 21, 40, 2).Ptr(), sigma); }, 82 },
        { [&] { filter.EstimateNoiseSigma(MakeRandomImage(1, 40, 21, 2).Ptr(), sigma); }, 83 },
        { [&] { filter.EstimateBandDispersions(nullptr, bands); }, 193 },
        { [&] { filter.EstimateBandDispersions(bw.Ptr(), bands); }, 196 },
        { [&] { filter.EstimateBandDispersions(MakeRandomImage(1, 20, 40, 2).Ptr(), bands); }, 201 },
        { [&] { filter.EstimateBandDispersions(MakeRandomImage(1, 40, 20, 2).Ptr(), bands); }, 202 },
    };
    for (const auto& c : cases) {
        EXPECT_INTERNAL_ERROR(c.call(), "boxsmoothfilter", c.line);
    }
    // The gray image is large enough, so only the null pointer can be at fault. It is reported
    // from another module, which is why this call stands outside the table.
    EXPECT_INTERNAL_ERROR(filter.EstimateNoiseSigma(gray.Ptr(), static_cast<double*>(nullptr)), "object", 344);
}
