// The repair of a measured profile row: drops, gap fills and the luma limits, on hand-worked rows.
#include <gtest/gtest.h>
#include "denoise/denoisemeasuremodule.h"

namespace {

bool Repair(std::vector<double>& v, bool chroma)
{
    return Image::CDenoiseMeasureModule::RepairProfileRow(v.data(), chroma, 1.75, 120.0);
}

void ExpectRow(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t j = 0; j < actual.size(); ++j) {
        EXPECT_NEAR(actual[j], expected[j], 1e-12) << "band " << j;
    }
}

TEST(DenoiseRepair, HandWorkedRows)
{
    const struct {
        std::vector<double> row;
        bool chroma, kept;
        std::vector<double> expected;
    } cases[] = {
        // One luma value: all nine take it, band 8 is dropped as the largest and refilled, then limited.
        { { 0, 0, 2.0, 0, 0, 0, 0, 0, 0 }, false, true, { 2, 2, 2, 2, 1.8, 1.6, 1.4, 1.2, 1.0 } },
        // One luma value at band 6 is divided by its weight 0.7.
        { { 0, 0, 0, 0, 0, 0, 1.4, 0, 0 }, false, true, { 2, 2, 2, 2, 1.8, 1.6, 1.4, 1.2, 1.0 } },
        // A lone luma value of 120 or more, or below 0.3, empties the row.
        { { 0, 0, 0, 120.0, 0, 0, 0, 0, 0 }, false, false, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0.2, 0, 0, 0, 0, 0, 0, 0, 0 }, false, false, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        // Chroma: times 1.75 (3.5, 1.75, 7 at band 4); band 0 dropped as larger than band 1 and refilled from
        // band 1; bands 2, 3 linearly towards band 4; bands 5..8 the smaller of their left neighbour and the mean
        // 4.375 of the positive values; chroma rows are not limited.
        { { 2.0, 1.0, 0, 0, 4.0, 0, 0, 0, 0 }, true, true, { 1.75, 1.75, 3.5, 5.25, 7, 4.375, 4.375, 4.375, 4.375 } },
        // Luma, two values: the largest, at band 8, is dropped and refilled from band 7; band 8 is then limited
        // to half the largest.
        { { 0, 0, 0, 0, 0, 0, 0, 3.0, 5.0 }, false, true, { 3, 3, 3, 3, 3, 3, 3, 3, 2.5 } },
        // Nothing positive: all 0.0 and false.
        { { 0, -2, 0, 0, 0, 0, 0, 0, 0 }, true, false, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        std::vector<double> row = c.row;
        EXPECT_EQ(Repair(row, c.chroma), c.kept);
        ExpectRow(row, c.expected);
    }
}

} // namespace
