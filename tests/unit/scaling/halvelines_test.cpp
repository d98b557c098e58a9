// The bitonal halving of a line pair against a per-pixel count of each 2 x 2 block, on random lines of every
// width up to three 64-pixel words and beyond, blank and full lines, and the missing second row.
#include <gtest/gtest.h>
#include "oracles/rle_reference.h"
#include "scaling/rlescaledowntwice.h"

using namespace RLEReference;

namespace {

CBits HalvedBits(const CBits& a, const CBits& b, int count)
{
    const int width = static_cast<int>(a.size());
    CBits out((width + 1) / 2, 0);
    for (int x = 0; x < static_cast<int>(out.size()); ++x) {
        int black = 0;
        for (int sx = 2 * x; sx < std::min(width, 2 * x + 2); ++sx) {
            black += a[sx] + b[sx];
        }
        out[x] = black >= count;
    }
    return out;
}

// Halves the pair into exact room (the result's words, the scratch the routine asks for) with markers behind
// both, and checks the line against the reference.
void ExpectHalved(const CBits& a, const CBits& b, int count, bool secondRowMissing = false)
{
    const int width = static_cast<int>(a.size());
    const size_t resultValues = 2 * static_cast<size_t>(Image::MaxRLELineWords((width + 1) / 2));
    const size_t scratchValues = 4 * static_cast<size_t>(Image::MaxRLELineWords(width));
    const int16_t marker = 0x5A5A;
    std::vector<int16_t> room(resultValues + 1 + scratchValues + 1, marker);
    int16_t* out = room.data();
    int16_t* scratch = out + resultValues + 1;
    const CLine la = LineFromBits(a);
    const CLine lb = secondRowMissing ? LineOf({}) : LineFromBits(b);
    int16_t* end = Image::RLEHalveLines(la.data(), lb.data(), count, out, scratch);
    ASSERT_LE(static_cast<size_t>(end - out), resultValues);
    EXPECT_EQ(room[resultValues], marker);
    EXPECT_EQ(room.back(), marker);
    const CLine expected = LineFromBits(HalvedBits(a, secondRowMissing ? CBits(a.size(), 0) : b, count));
    EXPECT_EQ(CLine(out, end), expected)
        << "count " << count << ", width " << width << "\n  a " << Describe(la) << "\n  b " << Describe(lb)
        << "\n  got " << Describe(out) << "\n  expected " << Describe(expected);
}

} // namespace

TEST(HalveLines, RandomPairsOfEveryWidthFollowTheBlockCount)
{
    crt_srand(35);
    for (int width = 1; width <= 3 * 64 + 1; ++width) {
        for (int count = 1; count <= 4; ++count) {
            for (int i = 0; i < 4; ++i) {
                ExpectHalved(RandomBits(width), RandomBits(width), count, i == 3);
            }
        }
    }
    for (int width : { 1000, 1001, 30001 }) {
        for (int count = 1; count <= 4; ++count) {
            ExpectHalved(RandomBits(width), RandomBits(width), count);
        }
    }
}

TEST(HalveLines, BlankFullAndAlternatingLines)
{
    for (int width : { 1, 2, 3, 63, 64, 65, 128, 129 }) {
        const CBits blank(width, 0), full(width, 1);
        CBits stripes(width, 0), shifted(width, 0);
        for (int x = 0; x < width; ++x) {
            stripes[x] = x % 2 == 0;
            shifted[x] = x % 2 == 1;
        }
        for (int count = 1; count <= 4; ++count) {
            ExpectHalved(blank, blank, count);
            ExpectHalved(full, full, count);
            ExpectHalved(full, blank, count);
            ExpectHalved(blank, full, count);
            ExpectHalved(full, full, count, true);
            // Single-pixel runs: every block's count is made of isolated pixels, the most runs a line holds.
            ExpectHalved(stripes, shifted, count);
            ExpectHalved(stripes, stripes, count);
            ExpectHalved(full, stripes, count);
        }
    }
}
