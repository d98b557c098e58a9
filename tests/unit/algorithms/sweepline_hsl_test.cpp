// The sweep line against a per-row reference (forward, back and by jumps), its change codes; byte HSL on the
// worked colours and round trips; the histogram smoothers against their formulas.
#include <algorithm>
#include <random>
#include <gtest/gtest.h>
#include "algorithms/filtercolorcommon.h"
#include "algorithms/sweepline.h"
#include "support/simdroads.h"
#include "support/testreports.h"

namespace {

struct CRecord {
    LObj::CRect Rect;
    int Id;
};

LObj::CArray<CRecord> Records(const std::vector<LObj::CRect>& rects)
{
    LObj::CArray<CRecord> records;
    for (size_t i = 0; i < rects.size(); ++i) {
        records.Add(CRecord{rects[i], static_cast<int>(i)});
    }
    return records;
}

std::vector<int> Ids(const LObj::CArray<CRecord>& active)
{
    std::vector<int> ids;
    for (const CRecord& r : active) {
        ids.push_back(r.Id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The regions with top <= row < bottom; one with a negative top is never added (its start lies before row 0).
std::vector<int> ActiveAt(const std::vector<LObj::CRect>& rects, int row)
{
    std::vector<int> ids;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].top >= 0 && rects[i].top <= row && row < rects[i].bottom) {
            ids.push_back(static_cast<int>(i));
        }
    }
    return ids;
}

} // namespace

TEST(SweepLine, WorkedMoves)
{
    LObj::CArray<CRecord> active;
    CSweepLine<CRecord> sweep(&active);
    sweep.SetRegions(Records({ LObj::CRect(0, 2, 10, 5), LObj::CRect(0, 4, 10, 6) }));
    const struct {
        int Row, Change;
        std::vector<int> Active;
    } moves[] = { { 1, 0, {} }, { 2, 2, { 0 } }, { 4, 2, { 0, 1 } }, { 5, 1, { 1 } }, { 6, 1, {} }, { 3, 2, { 0 } } };
    for (const auto& move : moves) {
        EXPECT_EQ(sweep.MoveToRow(move.Row), move.Change) << "row " << move.Row;
        EXPECT_EQ(Ids(active), move.Active) << "row " << move.Row;
    }
    EXPECT_INTERNAL_ERROR(sweep.MoveToRow(-1), "sweepline", 169);
}

TEST(SweepLine, RandomRegionsAgreeWithEachRow)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<LObj::CRect> rects;
        for (int i = 0; i < 12; ++i) {
            const int top = static_cast<int>(random() % 40) - 3;
            // Some regions have no rows at all: they must never become active.
            const int bottom = top + static_cast<int>(random() % 12);
            rects.emplace_back(0, top, 5, bottom);
        }
        LObj::CArray<CRecord> active;
        CSweepLine<CRecord> sweep(&active);
        sweep.SetRegions(Records(rects));
        int previousRow = -1;
        for (int step = 0; step < 60; ++step) {
            // Forward by one mostly, sometimes a jump or a move back.
            const int row = step % 7 == 6 ? static_cast<int>(random() % 45) : std::min(44, previousRow + 1);
            const int change = sweep.MoveToRow(row);
            const std::vector<int> expected = ActiveAt(rects, row);
            ASSERT_EQ(Ids(active), expected) << "trial " << trial << ", row " << row;
            if (row == previousRow) {
                EXPECT_EQ(change, 0);
            } else if (row == previousRow + 1) {
                // One row on: a start is reported when a region begins here, an end when one left.
                const bool started = std::any_of(rects.begin(), rects.end(),
                    [&](const LObj::CRect& r) { return r.top == row && r.top < r.bottom; });
                const bool ended = std::any_of(rects.begin(), rects.end(),
                    [&](const LObj::CRect& r) { return r.bottom == row && r.top < r.bottom && r.top >= 0; });
                EXPECT_EQ(change, (ended ? 1 : 0) | (started ? 2 : 0)) << "row " << row;
            }
            previousRow = row;
        }
    }
}

TEST(SweepLine, ChangeCodesCombineAsBits)
{
    for (int a = 0; a <= 3; ++a) {
        for (int b = 0; b <= 3; ++b) {
            EXPECT_EQ(CombineSweepLineChanges(a, b), a | b);
        }
    }
    EXPECT_INTERNAL_ERROR(CombineSweepLineChanges(5, 1), "sweepline", 139);
    EXPECT_INTERNAL_ERROR(CombineSweepLineChanges(-1, 2), "sweepline", 155);
    EXPECT_INTERNAL_ERROR(CombineSweepLineChanges(0, 4), "sweepline", 160);
    EXPECT_EQ(CombineSweepLineChanges(7, 0), 7);
}

TEST(ByteHSL, WorkedColours)
{
    const struct {
        uint8_t B, G, R, H, S, L;
    } cases[] = {
        { 0, 0, 255, 0, 255, 127 }, { 0, 255, 0, 85, 255, 127 }, { 255, 0, 0, 170, 255, 127 },
        { 0, 255, 255, 42, 255, 127 }, { 90, 90, 90, 255, 0, 90 },
    };
    for (const auto& c : cases) {
        const uint8_t bgr[3] = { c.B, c.G, c.R };
        uint8_t hsl[3];
        Image::ConvertRGBToHSL(bgr, hsl);
        EXPECT_EQ(hsl[0], c.H);
        EXPECT_EQ(hsl[1], c.S);
        EXPECT_EQ(hsl[2], c.L);
    }
    const struct {
        uint8_t H, S, L, B, G, R;
    } back[] = { { 0, 255, 127, 2, 0, 254 }, { 85, 255, 127, 0, 254, 0 }, { 9, 0, 77, 77, 77, 77 } };
    for (const auto& c : back) {
        const uint8_t hsl[3] = { c.H, c.S, c.L };
        uint8_t bgr[3];
        Image::ConvertHSLToRGB(hsl, bgr);
        EXPECT_EQ(bgr[0], c.B);
        EXPECT_EQ(bgr[1], c.G);
        EXPECT_EQ(bgr[2], c.R);
    }
}

TEST(ByteHSL, EveryColourComesBackNearItself)
{
    // Hue has 255 steps, so the way back is close, not exact; lightness is exact for grays.
    int far = 0;
    for (int b = 0; b < 256; b += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int r = 0; r < 256; r += 7) {
                const uint8_t bgr[3] = { uint8_t(b), uint8_t(g), uint8_t(r) };
                uint8_t hsl[3], again[3];
                Image::ConvertRGBToHSL(bgr, hsl);
                Image::ConvertHSLToRGB(hsl, again);
                for (int k = 0; k < 3; ++k) {
                    far += std::abs(int(again[k]) - int(bgr[k])) > 8;
                }
            }
        }
    }
    EXPECT_EQ(far, 0);
}

// A row holds what the pixel conversion gives each of its pixels, in either byte order, on both vector
// roads: a cube of colours taken in rows of every length up to 40 (each remainder of the eight-pixel
// steps and of the blocks), grays and ties included.
TEST(ByteHSL, RowsGiveEachPixelsBytesOnBothRoads)
{
    std::vector<uint8_t> bgr;
    for (int b = 0; b < 256; b += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int r = 0; r < 256; r += 3) {
                bgr.insert(bgr.end(), { uint8_t(b), uint8_t(g), uint8_t(r) });
            }
        }
    }
    const int pixels = static_cast<int>(bgr.size() / 3);
    for (bool lightnessFirst : { false, true }) {
        std::vector<uint8_t> expected(bgr.size());
        for (int i = 0; i < pixels; ++i) {
            uint8_t hsl[3];
            Image::ConvertRGBToHSL(&bgr[3 * i], hsl);
            for (int k = 0; k < 3; ++k) {
                expected[3 * i + k] = hsl[lightnessFirst ? 2 - k : k];
            }
        }
        const auto roads = TestSupport::OnBothRoads([&] {
            std::vector<uint8_t> out(bgr.size());
            for (int at = 0, length = 1; at < pixels; at += length, length = length % 40 + 1) {
                const int n = std::min(length, pixels - at);
                Image::ConvertRowRGBToHSL(&bgr[3 * at], &out[3 * at], n, lightnessFirst);
            }
            return out;
        });
        EXPECT_TRUE(roads.first == expected) << "SSE2 road, lightness first " << lightnessFirst;
        EXPECT_TRUE(roads.second == expected) << "AVX2 road, lightness first " << lightnessFirst;
    }
}

TEST(ColorHistogram, SmoothersFollowTheirFormulas)
{
    int spike[512] = {};
    spike[0] = 3000;
    spike[100] = 4096;
    spike[255] = 99;
    int reference[256];
    std::copy(spike, spike + 256, reference);
    for (int pass = 0; pass < 5; ++pass) {
        int t[256];
        std::copy(reference, reference + 256, t);
        for (int i = 0; i < 256; ++i) {
            reference[i] = i == 0 ? (2 * t[0] + t[1]) / 3 : i == 255 ? (2 * t[255] + t[254]) / 3 : (t[i - 1] + 2 * t[i] + t[i + 1]) / 4;
        }
    }
    Image::SmoothHistogramCopy(spike);
    EXPECT_EQ(spike[100], 4096);
    EXPECT_TRUE(std::equal(reference, reference + 256, spike + 256));
    Image::SmoothHistogram(spike);
    EXPECT_TRUE(std::equal(reference, reference + 256, spike));

    int rare[256] = {};
    rare[3] = 1;
    rare[200] = 9999;
    Image::SuppressRareHistogramBins(rare);
    EXPECT_EQ(rare[3], 0);
    EXPECT_EQ(rare[200], 9999);
    // trunc(p * total) in double: 15 of 22 becomes 14.
    int shares[256] = {};
    shares[0] = 15;
    shares[1] = 7;
    Image::SuppressRareHistogramBins(shares);
    EXPECT_EQ(shares[0], 14);
    int empty[256] = {};
    Image::SuppressRareHistogramBins(empty);
    EXPECT_EQ(std::count(empty, empty + 256, 0), 256);
    EXPECT_INTERNAL_ERROR(Image::IsHueOfColor(10, 5), "filtercolorcommon", 137);
}
