// The shadows/highlights pixel step: the worked pixels on uniform masks, a per-pixel reference from random masks
// with lazy inputs in any strips, amounts beyond the 32-bit products, and images of another size.
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include "oracles/phototone_reference.h"
#include "tone/shadowshighlightscorrection.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Hands the out-parameter back as a return value, so that a call can sit inside ReadPixels or the
// error macros. Width and amount alternate (ws, as, wh, ah) and are all plain ints, so a swapped
// pair still compiles.
LObj::CPtr<Image::IImage> Correct(const Image::IImage* g, const Image::IImage* a, const Image::IImage* b, int ws, int as,
    int wh, int ah)
{
    LObj::CPtr<Image::IImage> result;
    Image::CorrectShadowsHighlightsGray(result, g, a, b, ws, as, wh, ah);
    return result;
}

TEST(ShadowsHighlightsCorrection, WorkedPixelsOnUniformMasks)
{
    // (pixel, both masks) -> result with the defaults: widths 100, amounts 40.
    const struct {
        uint8_t pixel, mask, result;
    } cases[] = { { 200, 200, 156 }, { 50, 50, 95 }, { 128, 128, 128 }, { 0, 0, 0 }, { 0, 255, 0 }, { 255, 0, 255 },
        { 255, 255, 255 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pixel) << " on " << int(c.mask));
        const auto g = MakeGrayImage(3, 2, std::vector<uint8_t>(6, c.pixel));
        const auto m = MakeGrayImage(3, 2, std::vector<uint8_t>(6, c.mask));
        // The two sides pull against each other: 200 falls to 147 with one side alone, and the
        // other brings it back by 9 to 156; 50 rises to 103 and comes back by 8 to 95.
        EXPECT_SAME_PIXELS(ReadPixels(Correct(g.Ptr(), m.Ptr(), m.Ptr(), 100, 40, 100, 40).Ptr()),
            MakePixels(Image::C_Gray, 3, 2, c.result));
    }
    // One amount 0: only the other side acts (200 on dark masks loses the lift of 53, 50 on bright ones gains 53).
    const auto dark = MakeGrayImage(1, 1, { 200 });
    EXPECT_EQ(ReadPixels(Correct(dark.Ptr(), dark.Ptr(), dark.Ptr(), 100, 40, 100, 0).Ptr()).At(0, 0), 147);
    const auto bright = MakeGrayImage(1, 1, { 50 });
    EXPECT_EQ(ReadPixels(Correct(bright.Ptr(), bright.Ptr(), bright.Ptr(), 100, 0, 100, 40).Ptr()).At(0, 0), 103);
}

TEST(ShadowsHighlightsCorrection, MatchesTheRuleFromTheMasks)
{
    const auto g = MakeRandomImage(Image::C_Gray, 83, 47, 1);
    const auto a = MakeRandomImage(Image::C_Gray, 83, 47, 2);
    const auto b = MakeRandomImage(Image::C_Gray, 83, 47, 3);
    const CPixels gp = ReadPixels(g.Ptr()), ap = ReadPixels(a.Ptr()), bp = ReadPixels(b.Ptr());
    // The largest table entry is 4561 at every width. 4561 * 255 * 1846 is 2146999530 and still
    // fits in 31 bits, while 1847 gives 2148162585 and does not, so these two amounts stand on
    // either side of the limit.
    const struct {
        int ws, as, wh, ah;
    } cases[] = { { 100, 40, 100, 40 }, { 1, 200, 70, 0 }, { 35, 0, 1, 90 }, { 100, 1846, 100, 1846 },
        { 50, 1847, 20, 100000 }, { 100, INT_MAX, 100, INT_MAX } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ws << " " << c.as << " " << c.wh << " " << c.ah);
        const CPixels expected = PhotoToneReference::ShadowsHighlights(gp, ap, bp, c.ws, c.as, c.wh, c.ah);
        // The first mask is wrapped in a new lazy copy for each call, while the second is read as
        // it is, so the two masks reach the routine in different ways.
        const CPixels whole = ExpectStripInvariant(g.Ptr(), [&](const Image::IImage* gray) {
            return Correct(gray, MakeLazyCopy(a.Ptr(), 4).Ptr(), b.Ptr(), c.ws, c.as, c.wh, c.ah);
        });
        EXPECT_SAME_PIXELS(whole, expected);
    }
}

TEST(ShadowsHighlightsCorrection, ImagesOfAnotherSizeAndBadWidthsAreRefused)
{
    const auto g = MakeRandomImage(Image::C_Gray, 9, 7, 1);
    const auto other = MakeRandomImage(Image::C_Gray, 9, 8, 1);
    EXPECT_INTERNAL_ERROR(Correct(g.Ptr(), other.Ptr(), g.Ptr(), 100, 40, 100, 40), "shadowshighlightscorrection", 39);
    EXPECT_INTERNAL_ERROR(Correct(g.Ptr(), g.Ptr(), other.Ptr(), 100, 40, 100, 40), "shadowshighlightscorrection", 40);
    // A width of -20 puts 0.8 * -20 + 10 = -6 under the root. The refusal comes from the table
    // builder, so the correction relies on it for this check.
    EXPECT_INTERNAL_ERROR(Correct(g.Ptr(), g.Ptr(), g.Ptr(), -20, 40, 100, 40), "shadowshighlightstables", 27);
}

} // namespace
