// The cut points of auto contrast and auto levels against the rule written again, on hand-made histograms.
#include <cmath>
#include <gtest/gtest.h>
#include "tone/histogramcuts.h"

namespace {

// Compares the histogram cut search with a second version of it on small histograms, and checks
// the conversion of a percentage to a count. The search sums the bins from each end and stops at
// the first sum above the threshold. The lower cut is a level, the upper one a distance down from
// 255.
void Reference(const int32_t* h, int last, int64_t lowT, int64_t highT, int& low, int& kHigh)
{
    low = 0;
    for (int i = 0, sum = 0; i <= last; ++i) {
        sum += h[i];
        if (sum > lowT) {
            low = i;
            break;
        }
    }
    // Leaves room for a higher level: counts all at 255 with last 255 stop the loop at 255, which
    // is cut to 254.
    low = std::min(low, 254);
    kHigh = 255;
    for (int k = 0, sum = 0; k <= last; ++k) {
        sum += h[255 - k];
        if (sum > highT) {
            kHigh = k;
            break;
        }
    }
    // Keeps the two levels apart: with both at 0, kHigh goes from 255 to 254 and the upper level
    // becomes 1.
    kHigh -= 255 - kHigh == low;
}

} // namespace

TEST(HistogramCuts, HandMadeHistograms)
{
    std::vector<std::vector<int32_t>> histograms;
    auto make = [&](std::initializer_list<std::pair<int, int>> bins) {
        std::vector<int32_t> h(256, 0);
        for (const auto& b : bins) {
            h[b.first] = b.second;
        }
        histograms.push_back(h);
    };
    make({ { 100, 500 }, { 200, 500 } });
    make({ { 0, 1000 } });
    make({ { 255, 1000 } });
    make({ { 0, 100 }, { 200, 900 } });
    make({ { 3, 1 }, { 250, 2 } });
    histograms.push_back(std::vector<int32_t>(256, 10));
    for (const auto& h : histograms) {
        for (int last : { 254, 255 }) {
            // The sum must exceed the threshold: -5 is passed at the first bin even if it is
            // empty, while a bin of 500 does not pass 500.
            for (int64_t t : { int64_t(-5), int64_t(0), int64_t(1), int64_t(2), int64_t(11), int64_t(500) }) {
                int low, kHigh, refLow, refHigh;
                Image::FindHistogramCuts(h.data(), last, t, t, low, kHigh);
                Reference(h.data(), last, t, t, refLow, refHigh);
                EXPECT_EQ(low, refLow);
                EXPECT_EQ(kHigh, refHigh);
            }
        }
    }
    // All at 0 (auto contrast counts bins 0..254): low 0, nothing from the top, k 254: levels 0 and 1.
    int low, kHigh;
    Image::FindHistogramCuts(histograms[1].data(), 254, 1, 1, low, kHigh);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(255 - kHigh, 1);
}

TEST(HistogramCuts, ThresholdsSaturate)
{
    EXPECT_EQ(Image::ClipThreshold(1000, 1.1), 11);
    // The second argument is a percentage and the fraction is dropped: 2560 * 0.1 / 100 = 2.56
    // gives 2.
    EXPECT_EQ(Image::ClipThreshold(2560, 0.1), 2);
    EXPECT_EQ(Image::ClipThreshold(2560, 0.75), 19);
    EXPECT_EQ(Image::ClipThreshold(100, -3), -3);
    EXPECT_EQ(Image::ClipThreshold(1e30, 1e10), INT64_MAX);
    EXPECT_EQ(Image::ClipThreshold(1e30, -1e10), INT64_MIN);
    EXPECT_EQ(Image::ClipThreshold(10, std::nan("")), 0);
}
