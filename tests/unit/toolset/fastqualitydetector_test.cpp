// The fast quality detector: every feature against a pixel-by-pixel reference on text-like pages of several
// sizes, served in strips or whole; the block table at the margins' edges; non-gray and blockless images leave
// the features alone; the dark masks' vector road against the scalar one; the name table.
#include <cstring>
#include <random>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "oracles/fastquality_reference.h"
#include "support/testsupport.h"
#include "toolset/fastqualitydetectorold.h"

using namespace TestSupport;

namespace {

// Paper with a little noise, bands of bars of ink like letter strokes (faint in some parts) with blank bands between
// them, and here and there a solid or faint patch, so that every block class turns up.
CPixels TextLikePage(int width, int height, unsigned seed)
{
    // mt19937 gives the same sequence for a seed everywhere, so a failing case can be run again
    // from its size and seed.
    std::mt19937 random(seed);
    CPixels page = MakePixels(Image::C_Gray, width, height);
    for (uint8_t& v : page.Data) {
        v = static_cast<uint8_t>(10 + random() % 12);
    }
    // Clips the rectangle to the page, so callers may pass one that runs over the right or bottom
    // edge. Each pixel gets lo to lo + spread - 1, and callers keep that within a byte: the
    // brightest stroke is 219 + 29 = 248, the brightest patch 200 + 49 = 249.
    const auto fill = [&](int x0, int y0, int w, int h, int lo, int spread) {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                page.At(x, y) = static_cast<uint8_t>(lo + random() % spread);
            }
        }
    };
    const int strokes = width * height / 300;
    for (int i = 0; i < strokes; ++i) {
        const int x = random() % width, y = random() % height;
        // A stroke starting in every third 90-row band (rows 180 to 269, for instance) is dropped,
        // not drawn elsewhere. An upright one started at row 179 can still hang up to 34 rows into
        // the band.
        if (y / 90 % 3 == 2) {
            continue; // blank bands between the lines
        }
        const int thick = 1 + random() % 4, length = 6 + random() % 30;
        // Faintness goes by 128 x 90 tiles along diagonals: the tile at the origin is faint (50 to
        // 79), the next three to its right are strong (120 to 219).
        const int ink = (x / 128 + y / 90) % 4 == 0 ? 50 + random() % 30 : 120 + random() % 100;
        if (random() % 2 == 0) {
            fill(x, y, length, thick, ink, 30);
        } else {
            fill(x, y, thick, length, ink, 30);
        }
    }
    // The + 1 gives even the smallest page a patch: 130 x 130 gets one, 300 x 260 gets two.
    for (int i = 0; i < width * height / 40000 + 1; ++i) {
        const bool solid = random() % 2 == 0;
        fill(random() % width, random() % height, 70, 70, solid ? 200 : 40, solid ? 50 : 60);
    }
    return page;
}

// Compares floats exactly, with no tolerance, so a change in rounding fails as well. Both sizes
// are asserted first because the loop indexes both arrays up to FQF_Count.
void ExpectSameFeatures(const LObj::CArray<float>& features, const std::vector<float>& expected)
{
    ASSERT_EQ(features.Size(), Image::FQF_Count);
    ASSERT_EQ(expected.size(), static_cast<size_t>(Image::FQF_Count));
    for (int i = 0; i < Image::FQF_Count; ++i) {
        EXPECT_EQ(features[i], expected[i]) << Image::FastQualityFeatureNames[i].Name;
    }
}

} // namespace

TEST(FastQualityDetector, EveryFeatureEqualsTheReferenceOnTextLikePages)
{
    const struct {
        int Width, Height;
        unsigned Seed;
    } cases[] = { { 300, 260, 1 }, { 389, 211, 2 }, { 640, 700, 3 }, { 130, 130, 4 }, { 1000, 140, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const CPixels page = TextLikePage(c.Width, c.Height, c.Seed);
        std::vector<float> expected;
        ASSERT_EQ(FastQualityReference::Detect(page, expected), 0);
        // Guards against a page on which the text features would be compared without a single text
        // block.
        EXPECT_GT(expected[Image::FQF_TextBlocksRatio], 0.0f);
        const auto image = ImageFromPixels(page);
        // 0 stands for the whole image; 1 and 7 are passed on to MakeLazyCopy. The expected values
        // are computed once, as the way rows are served must not change them.
        for (const int strip : { 0, 1, 7 }) {
            SCOPED_TRACE(strip);
            const auto source = strip == 0 ? image : MakeLazyCopy(image.Ptr(), strip);
            LObj::CArray<float> features;
            ASSERT_EQ(Image::FastQualityDetectorOld(source.Ptr(), features), 0);
            ExpectSameFeatures(features, expected);
            EXPECT_EQ(features[Image::FQF_SigmaRatioGlobalToText], features[Image::FQF_SigmaRatioGlobalToNonText]);
            // Every row the detector took must have been given back by the time it returns.
            EXPECT_EQ(Gesso::Test::GetHeldRowCount(source.Ptr()), 0);
        }
    }
}

TEST(FastQualityDetector, BlocksLieInsideTheMargins)
{
    // Two-pixel bars every 16 columns: a text block wherever a block covers them.
    const auto withBars = [](int size, int x0, int y0) {
        // The bars start at x0 + 4, 20, 36 and 52, so all four stay within the 64 columns from x0
        // and never touch a neighbouring block.
        CPixels page = MakePixels(Image::C_Gray, size, size);
        for (int y = y0; y < y0 + 64; ++y) {
            for (int x = x0 + 4; x < x0 + 64; x += 16) {
                page.At(x, y) = page.At(x + 1, y) = 200;
            }
        }
        return page;
    };
    // Blocks are 64 pixels wide inside a one-pixel margin. Size 130 leaves 128, so blocks start at
    // 1 and 65 and one barred block of four gives 0.25. Size 129 leaves 127, room for a single
    // block, hence 1.0.
    const struct {
        int Size, X0, Y0;
        float TextRatio;
    } cases[] = { { 130, 1, 1, 0.25f }, { 130, 65, 65, 0.25f }, { 130, 65, 1, 0.25f }, { 129, 1, 1, 1.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + " at " + std::to_string(c.X0) + "," + std::to_string(c.Y0));
        const CPixels page = withBars(c.Size, c.X0, c.Y0);
        LObj::CArray<float> features;
        ASSERT_EQ(Image::FastQualityDetectorOld(ImageFromPixels(page).Ptr(), features), 0);
        EXPECT_EQ(features[Image::FQF_TextBlocksRatio], c.TextRatio);
        std::vector<float> expected;
        FastQualityReference::Detect(page, expected);
        ExpectSameFeatures(features, expected);
    }
}

TEST(FastQualityDetector, ImagesWithoutABlockOrNotGrayLeaveTheFeaturesAlone)
{
    // 65 is too small by one pixel: less the margins it leaves 63, and one short side is enough
    // for -2. The -1 cases are 300 x 300, so size can't be what rejects them.
    const struct {
        int Colority, Width, Height, Result;
    } cases[] = {
        { Image::C_Gray, 65, 65, -2 }, { Image::C_Gray, 1, 300, -2 }, { Image::C_Gray, 300, 1, -2 },
        { Image::C_Gray, 1, 1, -2 }, { Image::C_Gray, 199, 65, -2 }, { Image::C_Gray, 64, 300, -2 },
        { Image::C_BW, 300, 300, -1 }, { Image::C_RGB, 300, 300, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Colority) + ": " + std::to_string(c.Width) + " x " + std::to_string(c.Height));
        LObj::CArray<float> features;
        // A value put in beforehand shows that a refused image neither clears the array nor
        // appends to it.
        features.Add(7.0f);
        EXPECT_EQ(Image::FastQualityDetectorOld(MakeRandomImage(c.Colority, c.Width, c.Height, 3).Ptr(), features),
            c.Result);
        ASSERT_EQ(features.Size(), 1);
        EXPECT_EQ(features[0], 7.0f);
    }
    LObj::CArray<float> features;
    // A null image raises an internal error rather than returning a negative code.
    EXPECT_INTERNAL_ERROR(Image::FastQualityDetectorOld(nullptr, features), "object", 480);
}

TEST(FastQualityDetector, DarkMasksOfTheVectorRoadAreTheScalarOnes)
{
    std::mt19937 random(9);
    std::vector<uint8_t> bytes(70 * 80);
    for (uint8_t& v : bytes) {
        v = static_cast<uint8_t>(random());
    }
    // Puts both extreme bytes in the first row, within the columns read from x0 0 and 3, whatever
    // the generator gave.
    bytes[5] = 0;
    bytes[6] = 255;
    std::vector<const Image::CGrayColor*> rows;
    for (int y = 0; y < 70; ++y) {
        rows.push_back(reinterpret_cast<const Image::CGrayColor*>(bytes.data() + 80 * y));
    }
    // 127 to 129 straddle the sign bit, where a signed byte comparison would part from an unsigned
    // one; 0 and 255 are the ends of the range.
    for (const int threshold : { 0, 1, 127, 128, 129, 200, 254, 255 }) {
        // A mask holds 64 columns, so 16 is the last start that fits a row of 80 bytes; 3 gives an
        // unaligned start.
        for (const int x0 : { 0, 3, 16 }) {
            uint64_t vector[70], scalar[70];
            Image::DarkMasks(rows.data(), x0, threshold, vector, 70);
            Image::DarkMasksScalar(rows.data(), x0, threshold, scalar, 70);
            EXPECT_EQ(std::memcmp(vector, scalar, sizeof(vector)), 0) << threshold << " at " << x0;
        }
    }
}

TEST(FastQualityDetector, NameTableInIndexOrder)
{
    // ExpectSameFeatures looks names up by feature number, so an entry out of place would label a
    // failure with the wrong feature.
    for (int i = 0; i < Image::FQF_Count; ++i) {
        EXPECT_EQ(Image::FastQualityFeatureNames[i].Index, i);
    }
    EXPECT_STREQ(Image::FastQualityFeatureNames[0].Name, "FQF_OrientationRatioHorizontal");
    EXPECT_STREQ(Image::FastQualityFeatureNames[Image::FQF_LettersWidth].Name, "FQF_LettersWidth");
    EXPECT_STREQ(Image::FastQualityFeatureNames[Image::FQF_SigmaRatioGlobalToText].Name, "FQF_SigmaRatioGlobalToText");
    // The literal 27, like the 0 above, pins the position itself; the entries looked up by
    // enumerator would still pass if enum and table were renumbered together.
    EXPECT_STREQ(Image::FastQualityFeatureNames[27].Name, "FQF_AverageSigmaLuminanceNonTextBlock");
}
