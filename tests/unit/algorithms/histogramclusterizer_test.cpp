// The histogram clusterizer: the worked example, peaks of hand-made curves, the drops of negligible clusters and
// shoulders, bad bin counts, and on random curves the clusters' order, disjointness and raw peaks.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "algorithms/histogramclusterizer.h"
#include "testsupport.h"

namespace {

// Raw and smoothed halves from the same curve, unless a smoothed one is given.
std::vector<int32_t> Buffer(const std::vector<int32_t>& raw, const std::vector<int32_t>& smoothed = {})
{
    std::vector<int32_t> b(512, 0);
    std::copy(raw.begin(), raw.end(), b.begin());
    const std::vector<int32_t>& s = smoothed.empty() ? raw : smoothed;
    std::copy(s.begin(), s.end(), b.begin() + 256);
    return b;
}

std::vector<std::vector<int>> Clusters(const std::vector<int32_t>& buffer, int n)
{
    LObj::CArray<Image::CHistogramCluster> clusters;
    Image::ClusterizeHistogram(buffer.data(), n, clusters);
    std::vector<std::vector<int>> out;
    for (const auto& c : clusters) {
        out.push_back({ c.first, c.last, c.peak, c.peakCount });
    }
    return out;
}

std::vector<std::pair<int, int>> Peaks(const std::vector<int32_t>& s)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& p : Image::FindHistogramPeaks(s.data(), static_cast<int>(s.size()))) {
        out.push_back({ p.bin, p.value });
    }
    return out;
}

TEST(HistogramClusterizer, WorkedExample)
{
    EXPECT_EQ(Clusters(Buffer({ 0, 0, 5, 9, 9, 4, 1 }), 7), (std::vector<std::vector<int>>{ { 0, 7, 3, 9 } }));
}

TEST(HistogramClusterizer, Peaks)
{
    const struct {
        std::vector<int32_t> s;
        std::vector<std::pair<int, int>> peaks;
    } cases[] = {
        { { 4, 4, 4 }, {} },
        { { 7 }, {} },
        { { 0, 0, 5, 9, 9, 4, 1 }, { { 4, 9 } } },
        { { 9, 9, 5, 2, 6, 1 }, { { 1, 9 }, { 4, 6 } } }, // falling from bin 0: the end of the flat start
        { { 1, 2, 3 }, { { 2, 3 } } },                    // rising to the end
        { { 3, 1, 4, 4, 2, 5 }, { { 0, 3 }, { 3, 4 }, { 5, 5 } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Peaks(c.s), c.peaks);
    }
}

TEST(HistogramClusterizer, FlatCurvesAndBadCounts)
{
    EXPECT_TRUE(Clusters(Buffer(std::vector<int32_t>(256, 3)), 256).empty());
    EXPECT_TRUE(Clusters(Buffer({ 5, 9, 1 }, { 2, 2, 2 }), 3).empty());
    const std::vector<int32_t> b = Buffer({ 1, 2 });
    LObj::CArray<Image::CHistogramCluster> clusters;
    EXPECT_INTERNAL_ERROR(Image::ClusterizeHistogram(b.data(), 0, clusters), "histogramclusterizer", 15);
    EXPECT_INTERNAL_ERROR(Image::ClusterizeHistogram(b.data(), 257, clusters), "histogramclusterizer", 15);
    EXPECT_INTERNAL_ERROR(Image::FindHistogramPeaks(b.data(), 0), "histogramclusterizer", 15);
    EXPECT_INTERNAL_ERROR(Image::FindHistogramPeaks(b.data(), 257), "histogramclusterizer", 15);
}

TEST(HistogramClusterizer, NegligibleAndShoulderClustersAreDropped)
{
    // Two separate humps: the second, 1/200 of the first, is dropped; at 1/100 it stays.
    std::vector<int32_t> s(40, 0);
    s[5] = 1600, s[6] = 3200, s[7] = 1600;
    s[30] = 16, s[31] = 16, s[32] = 16;
    EXPECT_EQ(Clusters(Buffer(s), 40).size(), 1u);
    s[31] = 32;
    EXPECT_EQ(Clusters(Buffer(s), 40).size(), 2u);
    // A small cluster touching a big one, whose own hump times 1.5 stays below the neighbour's peak, goes.
    const Image::CHistogramCluster shoulder = { 10, 20, 10, 5 };
    std::vector<int32_t> curve(30, 0);
    for (int i = 10; i < 20; ++i) {
        curve[i] = 20 - i;
    }
    EXPECT_EQ(Image::MeasureClusterPeak(curve.data(), shoulder), 0);
    LObj::CArray<Image::CHistogramCluster> clusters;
    clusters.Add(shoulder);
    clusters.Add(Image::CHistogramCluster{ 0, 10, 5, 100 });
    Image::FinalizeHistogramClusters(curve.data(), clusters);
    ASSERT_EQ(clusters.Size(), 1);
    EXPECT_EQ(clusters[0].first, 0);
    // With a hump of its own (curve rising again to 70: 1.5 * 70 >= 100) it stays.
    curve[15] = 70;
    clusters.Add(shoulder);
    Image::FinalizeHistogramClusters(curve.data(), clusters);
    EXPECT_EQ(clusters.Size(), 2);
}

TEST(HistogramClusterizer, RandomCurves)
{
    crt_srand(3);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + crt_rand() % 256;
        std::vector<int32_t> raw(256, 0), smooth(256, 0);
        for (int i = 0; i < n; ++i) {
            raw[i] = crt_rand() % 1000;
        }
        // A few passes of (1, 2, 1) / 4 make humps.
        smooth = raw;
        for (int pass = 0; pass < 4; ++pass) {
            std::vector<int32_t> next = smooth;
            for (int i = 1; i + 1 < n; ++i) {
                next[i] = (smooth[i - 1] + 2 * smooth[i] + smooth[i + 1] + 2) / 4;
            }
            smooth = next;
        }
        const auto clusters = Clusters(Buffer(raw, smooth), n);
        for (size_t i = 0; i < clusters.size(); ++i) {
            const auto& c = clusters[i];
            ASSERT_LE(c[0], c[1]);
            ASSERT_LE(c[1], n);
            if (i > 0) {
                ASSERT_LE(clusters[i - 1][1], c[0]) << "trial " << trial;
            }
            ASSERT_TRUE(c[2] == c[0] || (c[0] <= c[2] && c[2] < c[1]));
            ASSERT_EQ(c[3], raw[c[2]]);
            for (int b = c[0]; b < c[1]; ++b) {
                ASSERT_LE(raw[b], c[3]);
            }
            for (int b = c[0]; b < c[2]; ++b) {
                ASSERT_LT(raw[b], c[3]);
            }
        }
    }
}

} // namespace
