// The row pass of the edge noise against the five cases written here from their description, with the same draws:
// random lines, steps 1, 2 and 5, every threshold band in use; lines stay sorted and apart; the thresholds.
#include <algorithm>
#include <crt/crt.h>
#include <gtest/gtest.h>
#include <random>
#include "morphology/morphologicaledgenoisetransformer.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

typedef std::vector<std::pair<int, int>> CRuns;

// The cases as described: a grown end marks the run; a later run meeting a marked run joins it, the larger end
// kept, and the mark stays while that end still reaches past the joined run's own.
CRuns ReferenceLine(const CRuns& line, const Image::CEdgeNoiseThresholds& t, int k, int width)
{
    CRuns out;
    bool grown = false;
    auto write = [&](int s, int e) {
        if (grown && !out.empty() && s <= out.back().second) {
            grown = out.back().second > e;
            out.back().second = std::max(out.back().second, e);
        } else {
            out.push_back({ s, e });
            grown = false;
        }
    };
    for (const auto& run : line) {
        const int s = run.first;
        const int e = run.second;
        const int r = crt_rand();
        if (r < t.t0) {
            write(s, e);
        } else if (r < t.t1) {
            if (e - s > k) {
                write(s + k, e);
            }
        } else if (r < t.t2) {
            if (e - s > k) {
                write(s, e - k);
            }
        } else if (r < t.t3) {
            const int start = std::max(s - k, 0);
            if (!out.empty() && start <= out.back().second) {
                out.back().second = std::max(out.back().second, e);
            } else {
                write(start, e);
            }
        } else {
            const int end = std::min(e + k, width);
            if (grown && !out.empty() && s <= out.back().second) {
                out.back().second = std::max(out.back().second, end);
            } else {
                out.push_back({ s, end });
            }
            grown = true;
        }
    }
    return out;
}

CRuns Runs(const int16_t* line)
{
    CRuns runs;
    for (; line[0] != Image::RLE_END; line += 2) {
        runs.push_back({ line[0], line[1] });
    }
    return runs;
}

} // namespace

TEST(EdgeNoiseRows, EqualsTheFiveCasesOnRandomLines)
{
    std::mt19937 random(7);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int k : { 1, 2, 5 }) {
        Image::CMorphologicalEdgeNoiseTransformer noise;
        noise.SetStep(k);
        noise.SetScales(0.45, 0.5);
        const Image::CEdgeNoiseThresholds t = noise.ComputeNoiseThresholds(0.9);
        ASSERT_LT(t.t0, t.t1);
        ASSERT_LT(t.t2, t.t3);
        const int width = 97;
        const int height = 60;
        std::vector<CRuns> lines(height);
        CRLEImage source(CRLEImageData::Create(height * (width / 2 + 2)));
        source.GetData()->SetSize(width, height);
        int16_t* out = source.GetLines();
        for (int y = 0; y < height; ++y) {
            // Runs of 1 ... 8 pixels with gaps of 1 ... 6, some touching the ends of the line.
            int x = below(3) == 0 ? 0 : below(5);
            while (x < width) {
                const int e = std::min(width, x + 1 + below(8));
                lines[static_cast<size_t>(y)].push_back({ x, e });
                out[0] = static_cast<int16_t>(x);
                out[1] = static_cast<int16_t>(e);
                out += 2;
                x = e + 1 + below(6);
            }
            out = RLEWriteTerminator(out);
        }
        ASSERT_TRUE(source.IsValid());
        CRLEImage result;
        crt_srand(11);
        noise.AddRowNoise(result, source, t);
        ASSERT_TRUE(result.IsValid());
        EXPECT_EQ(result.GetWidth(), width);
        EXPECT_EQ(result.GetHeight(), height);
        crt_srand(11);
        const int16_t* line = result.GetLines();
        for (int y = 0; y < height; ++y) {
            const CRuns got = Runs(line);
            EXPECT_EQ(got, ReferenceLine(lines[static_cast<size_t>(y)], t, k, width)) << "k " << k << " line " << y;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_LT(got[i].first, got[i].second);
                EXPECT_TRUE(i == 0 || got[i - 1].second < got[i].first);
            }
            line = RLESkipLine(line);
        }
    }
}

TEST(EdgeNoiseRows, Thresholds)
{
    Image::CMorphologicalEdgeNoiseTransformer noise;
    noise.SetScales(0.5, 0);
    const Image::CEdgeNoiseThresholds t = noise.ComputeNoiseThresholds(0.3);
    EXPECT_EQ(t.t0, 27852);
    EXPECT_EQ(t.t1, 30309);
    EXPECT_EQ(t.t2, 32767);
    EXPECT_EQ(t.t3, 32767);
    EXPECT_EQ(noise.ComputeNoiseThresholds(0).t0, 32767); // a pass that is skipped
}
