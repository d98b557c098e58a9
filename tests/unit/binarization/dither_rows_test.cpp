// The two dithering methods on brightness images: the Bayer table against the base matrix and its turns,
// built once when many threads ask at once; the thresholded rows on both roads; error diffusion against
// the pixel rule of its formula; whole images against references replaying the same random draws.
#include <atomic>
#include <thread>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "binarization/bayerdithering.h"
#include "binarization/errordiffusiondithering.h"
#include "support/testsupport.h"
#include "oracles/dither_reference.h"

using namespace TestSupport;
using namespace DitherReference;

namespace {

LObj::CPtr<Image::IImage> BrightnessImage(int width, int height, const std::vector<uint8_t>& values)
{
    return MakeGrayImage(width, height, values);
}

// The values depend on count and seed alone, so a failing case can be repeated. The call also
// resets the shared crt_rand sequence and moves it on, so a test that needs a known sequence
// afterwards has to seed again after calling it.
std::vector<uint8_t> RandomValues(size_t count, unsigned seed)
{
    crt_srand(seed);
    std::vector<uint8_t> values(count);
    for (uint8_t& v : values) {
        v = static_cast<uint8_t>(crt_rand() >> 7);
    }
    return values;
}

} // namespace

TEST(DitherRows, BayerTableHoldsTheBaseMatrixItsTurnsAndTheirInverses)
{
    const std::vector<CMatrix> expected = ReferenceMatrices();
    // The builder fills a local table while the getter hands out the shared one. Both are
    // compared, so a fault in the building and a fault in the sharing show up as separate
    // failures.
    Image::TBayerMatrices built;
    Image::BuildBayerMatrices(built);
    const Image::TBayerMatrices& shared = Image::GetBayerMatrices();
    for (int m = 0; m < Image::BayerMatrixCount; ++m) {
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                ASSERT_EQ(built[m][r][c], expected[m][r][c]) << "matrix " << m << " at " << r << "," << c;
                ASSERT_EQ(shared[m][r][c], expected[m][r][c]) << "matrix " << m << " at " << r << "," << c;
            }
        }
    }
}

TEST(DitherRows, BayerTableIsBuiltOnceWhenThreadsArriveTogether)
{
    // Run alone (as CTest runs each test), the threads are the table's first callers.
    const int threads = 12;
    // A spin barrier: each thread lowers the counter and then loops until it reaches zero, so all
    // twelve go on to ask for the table at nearly the same moment. Without it the first thread
    // could finish before the last one is even created.
    std::atomic<int> waiting(threads);
    std::vector<const Image::TBayerMatrices*> seen(threads, nullptr);
    std::vector<int> sums(threads, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0) {
            }
            const Image::TBayerMatrices& table = Image::GetBayerMatrices();
            // Each thread writes only its own element of seen and sums, so no lock is needed. The
            // main thread reads them after the joins.
            seen[i] = &table;
            for (int m = 0; m < Image::BayerMatrixCount; ++m) {
                for (int r = 0; r < 8; ++r) {
                    for (int c = 0; c < 8; ++c) {
                        sums[i] += table[m][r][c];
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int i = 0; i < threads; ++i) {
        // Equal addresses show that the threads share one table object, which equal contents alone
        // would not show.
        EXPECT_EQ(seen[i], seen[0]);
        // Every entry and its inverse add up to 255.
        EXPECT_EQ(sums[i], 255 * 64 * Image::BayerMatrixCount / 2);
    }
    EXPECT_EQ(Image::GetBayerMatricesBuildCount(), 1);
}

TEST(DitherRows, BayerRowMaskOnBothRoads)
{
    // Width 0 checks that an empty row writes nothing, and the widths up to 40 leave every
    // remainder for steps of 8, 16 or 32 pixels.
    for (int width = 0; width <= 40; ++width) {
        const std::vector<uint8_t> brightness = RandomValues(width, 10 + width);
        std::vector<uint8_t> thresholds = RandomValues(width, 70 + width);
        // The guard keeps indices 1 and 2 inside the row. If brightness[2] is 0, the subtraction
        // wraps to 255 and the pixel is black instead of white; the expectation below is worked
        // out from the stored threshold, so it still holds.
        if (width > 3) {
            thresholds[1] = brightness[1]; // equal counts as black
            thresholds[2] = static_cast<uint8_t>(brightness[2] - 1);
        }
        // The extra last byte is a sentinel. Its 7 is neither 0 nor 255, so a write past the width
        // is noticed whichever mask value it carries.
        std::vector<uint8_t> vector(width + 1, 7);
        std::vector<uint8_t> plain(width + 1, 7);
        Image::BayerRowMask(brightness.data(), thresholds.data(), vector.data(), width);
        Image::BayerRowMaskScalar(brightness.data(), thresholds.data(), plain.data(), width);
        for (int x = 0; x <= width; ++x) {
            const uint8_t expected = x == width ? 7 : brightness[x] <= thresholds[x] ? 255 : 0;
            ASSERT_EQ(vector[x], expected) << "width " << width << " x " << x;
            ASSERT_EQ(plain[x], expected) << "width " << width << " x " << x;
        }
    }
}

TEST(DitherRows, ErrorDiffusionHandWorkedRows)
{
    // v = 128, 65, 160, 81: 128 is not below 128, and -254 / 4 truncates to -63.
    std::vector<int32_t> errors(4, 0);
    std::vector<uint8_t> mask(4);
    const uint8_t gray[4] = { 128, 128, 128, 128 };
    // The left neighbour's error counts twice in the sum that is divided by 4. After the second
    // pixel's 65 the third gets 130 / 4 = 32, so v = 160, white, with error -95; then -190 / 4 =
    // -47 gives the last pixel 81, black.
    Image::DiffuseRow(gray, errors.data(), mask.data(), 4);
    EXPECT_EQ(mask, std::vector<uint8_t>({ 0, 255, 0, 255 }));
    // After the row err[x] = e(x) + e(x + 1), the last pixel's error alone: e = -127, 65, -95, 81.
    EXPECT_EQ(errors, std::vector<int32_t>({ -62, -30, -14, 81 }));

    // Width 1: each row reads a quarter of the error of the pixel above.
    std::vector<int32_t> one(1, 0);
    uint8_t bit = 0;
    const uint8_t p = 100;
    int expectedError = 0;
    for (int y = 0; y < 6; ++y) {
        // The values run 100, 125, 131, 69, 117, 129, so rows 2 and 5 come out white. Row 2 leaves
        // 131 - 255 = -124, and -124 / 4 = -31 brings row 3 down to 69.
        const int v = expectedError / 4 + p;
        Image::DiffuseRow(&p, one.data(), &bit, 1);
        EXPECT_EQ(bit, v < 128 ? 255 : 0) << "row " << y;
        expectedError = v < 128 ? v : v - 255;
        EXPECT_EQ(one[0], expectedError);
    }
}

TEST(DitherRows, WholeImagesAgreeWithTheirReferences)
{
    struct {
        int Width, Height;
    } sizes[] = { { 1, 9 }, { 9, 1 }, { 8, 8 }, { 29, 17 }, { 64, 40 } };
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.Width << "x" << size.Height);
        const std::vector<uint8_t> values = RandomValues(static_cast<size_t>(size.Width) * size.Height, size.Width);
        const LObj::CPtr<Image::IImage> brightness = BrightnessImage(size.Width, size.Height, values);
        EXPECT_SAME_PIXELS(ReadPixels(Image::CreateErrorDiffusedImage(brightness.Ptr()).Ptr()),
            DiffusedReference(size.Width, size.Height, values));
        // The generator is seeded alike before the image is made and before BayerReference runs,
        // so both take the same draws. The seeding has to follow RandomValues, which uses the same
        // generator.
        crt_srand(77);
        const LObj::CPtr<Image::IImage> ordered = Image::CreateBayerDitheredImage(brightness.Ptr());
        crt_srand(77);
        EXPECT_SAME_PIXELS(ReadPixels(ordered.Ptr()), BayerReference(size.Width, size.Height, values));
    }
}

TEST(DitherRows, WhiteStaysWhiteAndBlackStaysBlack)
{
    for (uint8_t value : { 0, 255 }) {
        // There is no seeding here: a uniform page must keep its colour whatever the random draws
        // are.
        const LObj::CPtr<Image::IImage> page = BrightnessImage(37, 19, std::vector<uint8_t>(37 * 19, value));
        // Brightness and bitonal pixels run opposite ways: brightness 0 is black, which a bitonal
        // image stores as 1.
        const CPixels expected = MakePixels(Image::C_BW, 37, 19, value == 0 ? 1 : 0);
        EXPECT_SAME_PIXELS(ReadPixels(Image::CreateErrorDiffusedImage(page.Ptr()).Ptr()), expected);
        EXPECT_SAME_PIXELS(ReadPixels(Image::CreateBayerDitheredImage(page.Ptr()).Ptr()), expected);
    }
}
