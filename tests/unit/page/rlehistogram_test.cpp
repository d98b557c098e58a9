// The run-length histograms of a patch against the run-walking reference on random patches of several sizes and
// bin counts (inside and beyond the arrays' own room), long runs in the last bin, one calculator reused, and the
// refused patches.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "oracles/patchfeatures_reference.h"
#include "page/rlehistogramcalculator.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Ink in runs: each pixel repeats its left neighbour with the given chance in 32768, else draws anew.
std::vector<uint8_t> RunnyInk(int width, int height, int keep)
{
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < ink.size(); ++i) {
        ink[i] = i % width != 0 && crt_rand() < keep ? ink[i - 1] : static_cast<uint8_t>(crt_rand() & 0xFF);
    }
    return ink;
}

void ExpectHistograms(Image::CRLEHistogramCalculator& calculator, const std::vector<uint8_t>& ink, int size)
{
    Image::CRunHistogram histograms[4];
    calculator.Calculate(MakeGrayImage(size, size, ink).Ptr(), histograms);
    const PatchFeaturesReference::CHistograms expected =
        PatchFeaturesReference::Histograms(ink, size, 0, 0, size, calculator.Threshold, calculator.BinCount);
    for (int h = 0; h < 4; ++h) {
        ASSERT_EQ(histograms[h].Size(), calculator.BinCount);
        EXPECT_EQ(std::vector<int>(histograms[h].begin(), histograms[h].end()), expected[static_cast<size_t>(h)])
            << "histogram " << h;
    }
}

} // namespace

TEST(RLEHistogram, AgreesWithTheRunWalkingReference)
{
    crt_srand(11);
    struct CCase {
        int Size, Bins, Threshold, Keep;
    };
    for (const CCase& c : { CCase { 1, 1, 128, 0 }, CCase { 5, 3, 100, 20000 }, CCase { 16, 16, 128, 28000 },
             CCase { 40, 7, 60, 31000 }, CCase { 64, 16, 128, 30000 }, CCase { 64, 40, 200, 32000 },
             CCase { 33, 8, 254, 20000 }, CCase { 33, 8, 255, 20000 }, CCase { 20, 8, -1, 20000 }, CCase { 20, 8, 0, 20000 } }) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size << " bins " << c.Bins);
        Image::CRLEHistogramCalculator calculator(c.Threshold, c.Bins, c.Size);
        // One calculator for several patches: its arrays are reset, not carried over.
        for (int patch = 0; patch < 3; ++patch) {
            ExpectHistograms(calculator, RunnyInk(c.Size, c.Size, c.Keep), c.Size);
        }
    }
}

TEST(RLEHistogram, RunsBeyondTheLastBinCountThere)
{
    // 8 x 8, 3 bins: one black row of 8 (a run of 8 along the row; one pixel down each column), the rest white.
    std::vector<uint8_t> ink(64, 0);
    std::fill(ink.begin() + 16, ink.begin() + 24, 255);
    Image::CRLEHistogramCalculator calculator(128, 3, 8);
    Image::CRunHistogram h[4];
    calculator.Calculate(MakeGrayImage(8, 8, ink).Ptr(), h);
    EXPECT_EQ(std::vector<int>(h[0].begin(), h[0].end()), (std::vector<int> { 0, 0, 7 }));  // white rows of 8
    EXPECT_EQ(std::vector<int>(h[1].begin(), h[1].end()), (std::vector<int> { 0, 8, 8 }));  // 2 above, 5 below
    EXPECT_EQ(std::vector<int>(h[2].begin(), h[2].end()), (std::vector<int> { 0, 0, 1 }));  // the black row
    EXPECT_EQ(std::vector<int>(h[3].begin(), h[3].end()), (std::vector<int> { 8, 0, 0 }));  // one pixel each
    // The threshold itself is white: ink must exceed it.
    std::fill(ink.begin(), ink.end(), 128);
    calculator.Calculate(MakeGrayImage(8, 8, ink).Ptr(), h);
    EXPECT_EQ(h[2][2] + h[3][2], 0);
    EXPECT_EQ(h[0][2], 8);
}

TEST(RLEHistogram, RefusesAMissingNonGrayOrWronglySizedPatch)
{
    Image::CRLEHistogramCalculator calculator(128, 4, 8);
    Image::CRunHistogram h[4];
    EXPECT_INTERNAL_ERROR(calculator.Calculate(nullptr, h), "rlehistogramcalculator", 57);
    EXPECT_INTERNAL_ERROR(calculator.Calculate(MakeRandomImage(Image::C_RGB, 8, 8, 1).Ptr(), h), "rlehistogramcalculator", 61);
    EXPECT_INTERNAL_ERROR(calculator.Calculate(MakeRandomImage(Image::C_BW, 8, 8, 1).Ptr(), h), "rlehistogramcalculator", 61);
    EXPECT_INTERNAL_ERROR(calculator.Calculate(MakeRandomImage(Image::C_Gray, 8, 7, 1).Ptr(), h), "rlehistogramcalculator", 66);
    EXPECT_INTERNAL_ERROR(calculator.Calculate(MakeRandomImage(Image::C_Gray, 9, 8, 1).Ptr(), h), "rlehistogramcalculator", 66);
}
