// The integer Gaussian's own steps: the coefficients and their failures, and the row pass against the
// naive recursions, gray and RGB, for rows from one pixel up.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include "smoothing/gausssmoothingintegercalculationstransformer.h"
#include "smoothing/integergausslanes.h"
#include "support/testsupport.h"
#include "oracles/gaussinteger_reference.h"

using namespace TestSupport;

namespace {

using Image::CGaussSmoothingIntegerCalculationsTransformer;
using Image::CIntegerGaussCoefficients;

// The braces fill the reference's fields by position, so this order must follow their declaration.
// A swap would compile and quietly compare the wrong coefficients.
GaussIntegerReference::CCoefficients Wide(const CIntegerGaussCoefficients& c)
{
    return { c.A0, c.A1, c.A2, c.A3, c.B1, c.B2, c.C1, c.C2 };
}

TEST(GaussInteger, CoefficientsOfSigmaOneAndTwo)
{
    CGaussSmoothingIntegerCalculationsTransformer t;
    const struct {
        double sigma;
        GaussIntegerReference::CCoefficients expected;
    } cases[] = { { 1.0, GaussIntegerReference::Sigma1 }, { 2.0, GaussIntegerReference::Sigma2 } };
    for (const auto& c : cases) {
        t.InitCoefficients(c.sigma);
        const GaussIntegerReference::CCoefficients got = Wide(t.Coefficients());
        // Both sets are laid out in one order so that the index in a failure message names the
        // coefficient: 0 to 3 are a0 to a3, 4 and 5 are b1 and b2, 6 and 7 are c1 and c2.
        const int64_t g[] = { got.a0, got.a1, got.a2, got.a3, got.b1, got.b2, got.c1, got.c2 };
        const int64_t e[] = { c.expected.a0, c.expected.a1, c.expected.a2, c.expected.a3, c.expected.b1,
            c.expected.b2, c.expected.c1, c.expected.c2 };
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(g[i], e[i]) << "sigma " << c.sigma << ", coefficient " << i;
        }
    }
}

TEST(GaussInteger, SigmasBelowOneOrWithoutFiniteCoefficientsAreRefused)
{
    // One object takes all the refused sigmas and then the good ones, so a refusal must not keep
    // it from being set up later. NaN has its own entry because every ordered comparison with it
    // is false, and a plain "below one" test would let it through.
    CGaussSmoothingIntegerCalculationsTransformer t;
    const double inf = std::numeric_limits<double>::infinity();
    // 1e7 and 3e4 make the border gains infinite in float; 1e300 does not fit a float at all.
    for (double sigma : { 0.0, 0.999, -1.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e7, 3e4, 1e300 }) {
        SCOPED_TRACE(sigma);
        EXPECT_INTERNAL_ERROR(t.InitCoefficients(sigma), "gausssmoothingintegercalculationstransformer", 59);
    }
    // One is the lowest sigma accepted, and 1e4 is a large one that still has finite gains.
    EXPECT_NO_REPORT(t.InitCoefficients(1.0));
    EXPECT_NO_REPORT(t.InitCoefficients(1e4));
}

TEST(GaussInteger, RowPassFollowsTheRecursions)
{
    CGaussSmoothingIntegerCalculationsTransformer t;
    unsigned seed = 5;
    for (double sigma : { 1.0, 2.0, 3.5, 8.0, 100.0 }) {
        t.InitCoefficients(sigma);
        const GaussIntegerReference::CCoefficients k = Wide(t.Coefficients());
        for (int width : { 1, 2, 3, 17, 40 }) {
            SCOPED_TRACE(testing::Message() << "sigma " << sigma << ", width " << width);
            const CPixels gray = ReadPixels(MakeRandomImage(1, width, 1, seed++).Ptr());
            // The row is smoothed in place, so the pass gets a copy and the reference reads the
            // untouched pixels.
            std::vector<uint8_t> row = gray.Data;
            std::vector<int64_t> causal(width);
            Image::SmoothIntegerRow<1>(t.Coefficients(), row.data(), width, causal.data());
            EXPECT_EQ(row, GaussIntegerReference::SmoothLine(k, gray.Data));

            const CPixels rgb = ReadPixels(MakeRandomImage(2, width, 1, seed++).Ptr());
            std::vector<uint8_t> bgr = rgb.Data;
            // The scratch buffer holds one causal value per byte, not per pixel: 51 for an RGB row
            // of 17.
            std::vector<int64_t> causal3(3 * width);
            Image::SmoothIntegerRow<3>(t.Coefficients(), bgr.data(), width, causal3.data());
            // Channels are interleaved but must be smoothed independently. Each is pulled out,
            // byte 3 * x + c for pixel x, and compared with the reference run on that channel
            // alone.
            for (int c = 0; c < 3; ++c) {
                std::vector<uint8_t> channel(width), got(width);
                for (int x = 0; x < width; ++x) {
                    channel[x] = rgb.Data[3 * x + c];
                    got[x] = bgr[3 * x + c];
                }
                EXPECT_EQ(got, GaussIntegerReference::SmoothLine(k, channel)) << "channel " << c;
            }
        }
    }
}

// Eight rows of random bytes in lanes against each row alone.
template <int C> void ExpectLanesLikeRows(const CIntegerGaussCoefficients& k, int width, unsigned seed)
{
    // The expected bytes come from the one-row pass, which RowPassFollowsTheRecursions ties to the
    // naive reference, so the lanes are held to that reference through it.
    std::vector<std::vector<uint8_t>> rows(8), expected(8);
    uint8_t* pointers[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = ReadPixels(MakeRandomImage(C == 1 ? 1 : 2, width, 1, seed + r).Ptr()).Data;
        expected[r] = rows[r];
        std::vector<int64_t> causal(C * width);
        Image::SmoothIntegerRow<C>(k, expected[r].data(), width, causal.data());
        pointers[r] = rows[r].data();
    }
    // Dividing and adding one rounds up, with a spare block on exact multiples: 40 bytes give 3
    // blocks, and so do 32.
    std::vector<Image::CLaneBlock> work(static_cast<size_t>(Image::IntegerGaussLaneBytes(width, C) / 16 + 1));
    // The assertion leaves only this helper, so the caller goes on with its next width.
    ASSERT_TRUE(Image::SmoothIntegerRowsInLanes<C>(k, pointers, width, work.data()));
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(rows[r], expected[r]) << "row " << r;
    }
}

TEST(GaussInteger, EightRowsInLanesGiveTheRowsBytes)
{
    CGaussSmoothingIntegerCalculationsTransformer t;
    unsigned seed = 50;
    for (double sigma : { 1.0, 2.0, 8.0, 100.0, 300.0 }) {
        t.InitCoefficients(sigma);
        ASSERT_TRUE(Image::FitsIntegerGaussLanes(t.Coefficients()));
        for (int width : { 1, 2, 3, 7, 8, 9, 17, 40, 61 }) {
            SCOPED_TRACE(testing::Message() << "sigma " << sigma << ", width " << width);
            // Each call uses eight seeds in a row, seed to seed + 7, so stepping by 8 beforehand
            // gives every call fresh rows: 58 to 65, then 66 to 73.
            ExpectLanesLikeRows<1>(t.Coefficients(), width, seed += 8);
            ExpectLanesLikeRows<3>(t.Coefficients(), width, seed += 8);
        }
    }
}

TEST(GaussInteger, LanesGiveUpWhereTheSplitWouldNotBeExact)
{
    // A double pole at 1: the causal values grow with the square of the position.
    CIntegerGaussCoefficients k;
    // In units of 2048 the feedback is twice the last value minus the one before. From a zero
    // start a constant input then builds up as 1, 3, 6, 10 times itself, and 300 pixels of 255
    // take it far.
    k.A0 = 2000;
    k.B1 = -4096;
    k.B2 = 2048;
    k.C1 = 2000;
    k.C2 = 100;
    std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(300, 255));
    uint8_t* pointers[8];
    for (int r = 0; r < 8; ++r) {
        pointers[r] = rows[r].data();
    }
    std::vector<Image::CLaneBlock> work(static_cast<size_t>(Image::IntegerGaussLaneBytes(300, 1) / 16 + 1));
    EXPECT_FALSE(Image::SmoothIntegerRowsInLanes<1>(k, pointers, 300, work.data()));
    // Giving up must leave the rows as they were, so that a caller can still smooth them one by
    // one.
    EXPECT_EQ(rows, std::vector<std::vector<uint8_t>>(8, std::vector<uint8_t>(300, 255)));
    // Coefficients beyond 16 bits never take the lanes.
    k.A0 = 40000;
    // 40000 would fit 16 unsigned bits, so this pins the limit to the signed range, which ends at
    // 32767.
    EXPECT_FALSE(Image::FitsIntegerGaussLanes(k));
}

TEST(GaussInteger, BitonalImagesNeverReachTheSmoothing)
{
    CGaussSmoothingIntegerCalculationsTransformer t;
    // Valid coefficients are set first, so the error can only come from the bitonal image.
    t.InitCoefficients(1.0);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(t.Smooth(result, MakeBWImage({ "#.", ".#" }).Ptr()),
        "gausssmoothingintegercalculationstransformer", 84);
}

} // namespace
