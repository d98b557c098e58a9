// The denoise filter's band rules on hand-made levels: neighbourhood counts and the dominant direction, the luma
// coring branches, smoothing along each direction code, the chroma coring, and the threshold tables.
#include <cmath>
#include <limits>
#include <random>
#include <gtest/gtest.h>
#include "denoise/denoisebands.h"
#include "denoise/denoisecolortransforms.h"
#include "denoise/denoiseprofilechannel.h"
#include "toolset/denoiselookuptables.h"

using Image::CDenoiseBands;

namespace {

class DenoiseBands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image::CDenoiseLookupTables::Instance().Build();
        bands.Resize(4, 4);
    }
    void Fill(std::vector<uint8_t>& buffer, std::initializer_list<int> values)
    {
        buffer.assign(values.begin(), values.end());
        buffer.resize(16);
    }
    CDenoiseBands bands;
};

TEST_F(DenoiseBands, NeighbourhoodsCountAllNineClampedNeighbours)
{
    // 3 x 3 level; the corner (0, 0) sees itself four times, (1, 0) and (0, 1) twice, (1, 1) once.
    bands.Resize(3, 3);
    bands.Magnitude = { 5, 1, 0, 1, 9, 0, 0, 0, 0 };
    bands.Direction = { 0, 1, 1, 1, 2, 2, 3, 3, 3 };
    const std::vector<uint8_t> threshold(9, 2);
    bands.MeasureNeighbourhoods(3, 3, threshold.data());
    // Corner: magnitudes 5 x4, 1 x2, 1 x2, 9 x1 -> 5 strong; codes 0 x4, 1 x4, 2 x1: a tie of 0 and 1 goes to 1.
    EXPECT_EQ(bands.S1[0], 55);
    EXPECT_EQ(bands.Coh[0], 44);
    EXPECT_EQ(bands.Direction[0], 1);
    // Magnitude 0: nothing counted, direction 4.
    EXPECT_EQ(bands.S1[2], 0);
    EXPECT_EQ(bands.Coh[2], 0);
    EXPECT_EQ(bands.Direction[2], 4);
    // Centre: strong 5 and 9; codes 0, 1, 1, 1, 2, 2, 3, 3, 3: a tie of 1 and 3 goes to 3.
    EXPECT_EQ(bands.S1[4], 22);
    EXPECT_EQ(bands.Coh[4], 33);
    EXPECT_EQ(bands.Direction[4], 3);
    // S2 against another reference: the corner with reference 9 sees 9 once.
    const std::vector<uint8_t> reference(9, 9);
    bands.CountStrongNeighbours(3, 3, reference.data());
    EXPECT_EQ(bands.S2[0], 11);
    EXPECT_EQ(bands.S2[2], 0);
}

TEST_F(DenoiseBands, SmoothingFollowsEachDirectionCode)
{
    // A 4 x 4 band of distinct values; one pass at the inner pixel (1, 1) with every code.
    std::vector<uint8_t> values(16);
    for (int i = 0; i < 16; ++i) {
        values[i] = static_cast<uint8_t>(10 * i);
    }
    const struct {
        int code, a, b; // neighbour offsets as (dx, dy) pairs packed as dx + 4 * dy
    } cases[] = { { 0, -4, 4 }, { 1, 1 - 4, -1 + 4 }, { 2, -1, 1 }, { 3, 1 + 4, -1 - 4 }, { 4, 0, 0 } };
    for (const auto& c : cases) {
        std::vector<uint8_t> band = values;
        bands.Direction.assign(16, 4);
        bands.Direction[5] = static_cast<uint8_t>(c.code);
        bands.SmoothAlongEdges(band.data(), 4, 4, 1);
        const int expected = c.code == 4 ? values[5] : (values[5] + values[5 + c.a] + values[5 + c.b]) / 3;
        EXPECT_EQ(band[5], expected) << "code " << c.code;
        EXPECT_EQ(band[6], values[6]);
    }
    // On the first row the vertical step is 0: code 0 at (1, 0) averages the pixel with itself.
    std::vector<uint8_t> band = values;
    bands.Direction.assign(16, 0);
    bands.SmoothAlongEdges(band.data(), 4, 4, 1);
    EXPECT_EQ(band[1], values[1]);
    EXPECT_EQ(band[5], (values[1] + values[5] + values[9]) / 3);
    // Two passes: the second smooths the first's result.
    std::vector<uint8_t> twice = values;
    bands.SmoothAlongEdges(twice.data(), 4, 4, 2);
    EXPECT_EQ(twice[5], (band[1] + band[5] + band[9]) / 3);
}

TEST_F(DenoiseBands, LumaBandBranches)
{
    // 4 x 4 level k = 1, parent level 2 x 2: row 0 has no gradient, rows 1..3 a strong uniform one.
    //   row 0: S1 = Coh = 0, a small detail is cored (direction 4), a large one stays;
    //   row 1: six of nine neighbours strong, S1 Coh = 66 x 99 below P: small details cored;
    //   rows 2, 3: S1 = Coh = 99, edge structure: marked, detail kept, the dominant direction kept (p >= 7000).
    const int w = 4, h = 4;
    bands.Magnitude = { 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 };
    bands.Direction.assign(16, 2);
    bands.T1.assign(16, 20);
    bands.T2.assign(16, 20);
    std::vector<uint8_t> band = { 130, 180, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130 };
    // P = floor(0.98 x 10000) = 9800 <= 99 x 99.
    bands.DenoiseLumaBand(1, w, h, band.data(), 0.98, 1.0, 0, 80, 7000);
    EXPECT_EQ(band[0], 127);
    EXPECT_EQ(bands.Direction[0], 4);
    EXPECT_EQ(band[1], 180);
    EXPECT_EQ(band[4], 127);
    EXPECT_EQ(band[8], 130);
    EXPECT_EQ(bands.EdgeMarks[8], 1);
    EXPECT_EQ(bands.EdgeMarks[4], 0);
    EXPECT_EQ(bands.Direction[8], 2);
    EXPECT_EQ(bands.ParentDirection[4], 4);
    EXPECT_EQ(bands.ParentDirection[8], 2);

    // Weak structure (S1 Coh below P): small details cored unless the parent marked an edge at (x/2, y/2).
    bands.Resize(4, 4);
    bands.Magnitude.assign(16, 50);
    bands.Direction.assign(16, 2);
    bands.T1.assign(16, 20);
    bands.T2.assign(16, 60); // nothing reaches T2: S2 = 0
    bands.ParentMask = { 0, 255, 0, 0, 0 };
    bands.ParentDirection = { 4, 3, 4, 4 };
    band.assign(16, 130);
    bands.DenoiseLumaBand(1, w, h, band.data(), 1.0, 1.0, 0, 80, 7000);
    // Q = floor(1.0 / 1.0 * 10000) = 10000 > S2 Coh = 0: even under the parent edge the detail goes.
    EXPECT_EQ(band[2], 127);
    bands.Resize(4, 4);
    bands.Magnitude.assign(16, 50);
    bands.Direction.assign(16, 2);
    bands.T1.assign(16, 20);
    bands.T2.assign(16, 20);
    bands.ParentMask = { 0, 255, 0, 0, 0 };
    bands.ParentDirection = { 4, 3, 4, 4 };
    band.assign(16, 130);
    // Q with E = 2: floor(1.0 / 2 * 10000) = 5000 <= S2 Coh = 9801: the detail under the parent stays.
    bands.DenoiseLumaBand(1, w, h, band.data(), 1.0, 2.0, 0, 80, 7000);
    EXPECT_EQ(band[2], 130);
    EXPECT_EQ(bands.Direction[2], 3);
    EXPECT_EQ(band[0], 127);
    // Edge structure with S1 above the density limit and p below the strength limit loses its direction.
    bands.Resize(4, 4);
    bands.Magnitude.assign(16, 50);
    bands.Direction = { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3 };
    bands.T1.assign(16, 20);
    bands.T2.assign(16, 20);
    band.assign(16, 130);
    bands.DenoiseLumaBand(0, w, h, band.data(), 0.0, 1.0, 0, 80, 7000);
    EXPECT_EQ(bands.Direction[5], 4); // S1 = 99, Coh = 33 (three of a code): p = 3267 < 7000
    EXPECT_EQ(band[5], 130);
}

TEST_F(DenoiseBands, ParentMaskAndChromaCoring)
{
    bands.EdgeMarks.assign(16, 0);
    bands.EdgeMarks[1] = bands.EdgeMarks[2] = 1;
    const std::vector<uint8_t> band = { 127, 127, 128, 127 };
    bands.UpdateParentMask(band.data(), 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(bands.ParentMask.begin(), bands.ParentMask.begin() + 4),
        std::vector<uint8_t>({ 0, 0, 255, 0 }));

    bands.Resize(2, 2);
    bands.Magnitude = { 0, 0, 0, 0 };
    bands.Direction = { 0, 0, 0, 0 };
    bands.T1 = { 5, 5, 5, 5 };
    std::vector<uint8_t> chroma = { 131, 132, 123, 122 };
    bands.DenoiseChromaBand(2, 2, chroma.data(), 0.07);
    EXPECT_EQ(chroma, std::vector<uint8_t>({ 127, 132, 127, 122 }));
    // Strong structure keeps small details: S1 Coh = 99 x 99 >= floor(0.5 x 10000).
    bands.Magnitude = { 9, 9, 9, 9 };
    bands.Direction = { 2, 2, 2, 2 };
    chroma = { 131, 131, 131, 131 };
    bands.DenoiseChromaBand(2, 2, chroma.data(), 0.5);
    EXPECT_EQ(chroma, std::vector<uint8_t>({ 131, 131, 131, 131 }));
}

TEST_F(DenoiseBands, ThresholdTablesTakeTheLowByte)
{
    Image::CDenoiseProfileChannel channel;
    for (int b = 0; b < 9; ++b) {
        channel.SetValue(2, b, 10.0 * b);
    }
    channel.SetValue(2, 8, 100.0);
    uint8_t table[256];
    Image::BuildThresholdTable(&channel, 2, 2.7, 1.0, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[28], static_cast<int>(10.0 * 2.7 + 0.5));
    EXPECT_EQ(table[251], 270 & 255); // band 8 covers 224..255; 270 keeps its low 8 bits
    EXPECT_EQ(table[255], 270 & 255);
    EXPECT_EQ(table[223], static_cast<int>(70.0 * 2.7 + 0.5));
    Image::BuildThresholdTable(&channel, 2, 2.7, 0.0, table);
    EXPECT_EQ(table[28], 255); // divided by 0: saturated
    EXPECT_EQ(table[0], 0);    // 0 / 0 is NaN: 0
    EXPECT_EQ(Image::LowByteOfTruncation(-1e300), 0);
    EXPECT_EQ(Image::LowByteOfTruncation(-0.7), 0);
    EXPECT_EQ(Image::LowByteOfTruncation(256.9), 0);
    EXPECT_EQ(Image::FloorOfLimit(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Image::FloorOfLimit(1e300), std::numeric_limits<int>::max());
}

} // namespace

namespace {

TEST(DenoiseBandsRoads, VectorNeighbourhoodsAreTheScalarTwinsBytes)
{
    Image::CDenoiseLookupTables::Instance().Build();
    std::mt19937 random(5);
    const int sizes[][2] = { { 1, 1 }, { 15, 3 }, { 16, 2 }, { 17, 9 }, { 40, 40 }, { 100, 7 } };
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const size_t n = static_cast<size_t>(w) * h;
        std::vector<uint8_t> magnitude(n), direction(n), threshold(n);
        for (size_t i = 0; i < n; ++i) {
            magnitude[i] = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random() % 100);
            direction[i] = static_cast<uint8_t>(random() % 4);
            threshold[i] = static_cast<uint8_t>(random() % 120);
        }
        CDenoiseBands roads[2];
        for (int road = 0; road < 2; ++road) {
            roads[road].Resize(w, h);
            roads[road].Magnitude = magnitude;
            roads[road].Direction = direction;
            roads[road].CountStrongNeighbours(w, h, threshold.data(), road == 1);
            roads[road].MeasureNeighbourhoods(w, h, threshold.data(), road == 1);
        }
        EXPECT_EQ(roads[0].S1, roads[1].S1);
        EXPECT_EQ(roads[0].S2, roads[1].S2);
        EXPECT_EQ(roads[0].Coh, roads[1].Coh);
        EXPECT_EQ(roads[0].Direction, roads[1].Direction);
        // Smoothing over the new directions (0..4), three passes.
        std::vector<uint8_t> band[2];
        for (int road = 0; road < 2; ++road) {
            band[road].resize(n);
            for (size_t i = 0; i < n; ++i) {
                band[road][i] = static_cast<uint8_t>((i * 37 + (i / 3) * 101) % 256);
            }
            roads[road].SmoothAlongEdges(band[road].data(), w, h, 3, road == 1);
        }
        EXPECT_EQ(band[0], band[1]);
        // The luma rules over random thresholds, parents and details, at levels 1 and 0.
        for (int k : { 1, 0 }) {
            for (int road = 0; road < 2; ++road) {
                std::mt19937 same(k + 77);
                CDenoiseBands& b = roads[road];
                b.Magnitude = magnitude;
                b.Direction = direction;
                for (size_t i = 0; i < n; ++i) {
                    b.T1[i] = static_cast<uint8_t>(same() % 30);
                    b.T2[i] = static_cast<uint8_t>(same() % 60);
                    band[road][i] = static_cast<uint8_t>(127 + static_cast<int>(same() % 61) - 30);
                }
                for (size_t i = 0; i < b.ParentMask.size(); ++i) {
                    b.ParentMask[i] = same() % 2 ? 255 : 0;
                    b.ParentDirection[i] = static_cast<uint8_t>(same() % 5);
                }
                b.DenoiseLumaBand(k, w, h, band[road].data(), 0.3, 1.3, 2, 80, 7000, road == 1);
            }
            EXPECT_EQ(band[0], band[1]);
            EXPECT_EQ(roads[0].Direction, roads[1].Direction);
            EXPECT_EQ(roads[0].EdgeMarks, roads[1].EdgeMarks);
        }
    }
}

} // namespace

namespace {

TEST(DenoiseColourPlanes, RowSplitFollowsTheFixedPointFormulas)
{
    std::mt19937 random(12);
    for (int w : { 1, 15, 16, 17, 48, 70 }) {
        std::vector<Image::CRGBColor> row(w);
        for (Image::CRGBColor& c : row) {
            c = { static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()) };
        }
        row[0] = { 0, 255, 255 }; // the smallest Cb numerator, 0
        std::vector<uint8_t> y(w), cb(w), cr(w);
        Image::SplitRGBRowToYCbCr(row.data(), w, y.data(), cb.data(), cr.data());
        for (int x = 0; x < w; ++x) {
            const int b = row[x].Blue, g = row[x].Green, r = row[x].Red;
            ASSERT_EQ(y[x], (1224 * r + 2403 * g + 469 * b + 2048) >> 12) << w << ": " << x;
            ASSERT_EQ(cb[x], (2048 * (b + 255) - 1357 * g - 691 * r) >> 12) << w << ": " << x;
            ASSERT_EQ(cr[x], (2048 * (r + 255) - 1713 * g - 335 * b) >> 12) << w << ": " << x;
        }
    }
}

} // namespace
