// The shadow and highlight weight tables: the worked entries, the formula at several widths, the mirror between
// the two tables, and the widths whose square root is not real.
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include "tone/shadowshighlightstables.h"
#include "testsupport.h"

namespace {

std::vector<int32_t> Shadows(int width)
{
    std::vector<int32_t> s, h;
    Image::BuildShadowsHighlightsTables(width, width, s, h);
    return s;
}

TEST(ShadowsHighlightsTables, WorkedEntriesAtWidth100)
{
    std::vector<int32_t> s = { 1, 2, 3 }, h;
    Image::BuildShadowsHighlightsTables(100, 100, s, h);
    ASSERT_EQ(s.size(), 256u);
    ASSERT_EQ(h.size(), 256u);
    const std::pair<int, int> shadows[] = { { 0, 4561 }, { 1, 4561 }, { 47, 1871 }, { 55, 1581 }, { 100, 612 }, { 255, 23 } };
    for (const auto& e : shadows) {
        EXPECT_EQ(s[e.first], e.second) << "S[" << e.first << "]";
    }
    EXPECT_EQ(h[200], 1581);
    EXPECT_EQ(h[255], 4561);
    EXPECT_EQ(h[0], 23);
}

TEST(ShadowsHighlightsTables, FollowTheFormulaAndMirrorEachOther)
{
    for (const int ws : { -12, 1, 37, 100, 1000 }) {
        for (const int wh : { 1, 100 }) {
            SCOPED_TRACE(testing::Message() << "widths " << ws << ", " << wh);
            std::vector<int32_t> s, h;
            Image::BuildShadowsHighlightsTables(ws, wh, s, h);
            const double kS = 5 * std::sqrt(0.8 * ws + 10), kH = 5 * std::sqrt(0.8 * wh + 10);
            for (int i = 0; i < 256; ++i) {
                const double es = -i / kS, eh = (i - 255) / kH;
                ASSERT_EQ(s[i], static_cast<int32_t>(5041.23 * std::exp(es < -0.1 ? es : -0.1))) << i;
                ASSERT_EQ(h[i], static_cast<int32_t>(5041.23 * std::exp(eh < -0.1 ? eh : -0.1))) << i;
                if (i > 0) {
                    ASSERT_LE(s[i], s[i - 1]) << i;
                }
            }
        }
        // The highlight table of a width is the shadow table of that width read from the other end.
        std::vector<int32_t> unused, h;
        Image::BuildShadowsHighlightsTables(1, ws, unused, h);
        EXPECT_EQ(std::vector<int32_t>(h.rbegin(), h.rend()), Shadows(ws)) << "width " << ws;
    }
}

TEST(ShadowsHighlightsTables, WidthsWithoutARealRootAreRefused)
{
    std::vector<int32_t> s, h;
    for (const int bad : { -13, -100, INT_MIN }) {
        SCOPED_TRACE(bad);
        EXPECT_INTERNAL_ERROR(Image::BuildShadowsHighlightsTables(bad, 100, s, h), "shadowshighlightstables", 27);
        EXPECT_INTERNAL_ERROR(Image::BuildShadowsHighlightsTables(100, bad, s, h), "shadowshighlightstables", 28);
    }
    EXPECT_NO_REPORT(Image::BuildShadowsHighlightsTables(-12, INT_MAX, s, h));
}

} // namespace
