// Colour filtration through the loader: gray and bitonal returned after the checks, a one-pixel region, a clean
// black page kept in mode 1, a green bar dropped in modes 0 and 2 with the text exact, strip invariance of every
// mode, the archive and bad input.
#include <gtest/gtest.h>
#include "icolorfiltrationparams.h"
#include "igausssmoothingparams.h"
#include "support/testarchives.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Checks the colour filtration transformer, created by name, through the images it returns and the
// errors it reports. The fixture's params object serves the runs, so colour index, mode and region
// set on it stay in force until a test changes them. Drawn pages have an exact expected result,
// while random RGB pages are checked for giving the same pixels however their strips are read. The
// parameters are also tested alone, for their defaults, their setter checks and their archive.
class ColorFiltration : public CTransformerTest<Image::IColorFiltrationParams> {
protected:
    ColorFiltration() : CTransformerTest(L"Image.ColorFiltrationTransformer", L"Image.ColorFiltrationParams") {}
};

// A white page with black text strokes and, when asked, a pure green bar.
CPixels TextPage(int width, int height, bool greenBar)
{
    CPixels page = MakePixels(Image::C_RGB, width, height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pattern repeats every 9 columns and 12 rows: a horizontal stroke on rows 3 to 5,
            // columns 0 to 5, crossed by a vertical one in column 2 on rows 2 to 8.
            const bool text = (y % 12 >= 3 && y % 12 < 6 && x % 9 < 6) || (x % 9 == 2 && y % 12 < 9 && y % 12 >= 2);
            // Row 21 is 9 modulo 12 and row 25 is 1, while strokes use 2 to 8. The bar therefore
            // hides no text, and the page drawn without it is the exact expected result.
            const bool bar = greenBar && y >= 21 && y < 26; // between text lines
            for (int c = 0; c < 3; ++c) {
                if (bar) {
                    page.At(x, y, c) = c == 1 ? 255 : 0;
                } else if (text) {
                    page.At(x, y, c) = 0;
                }
            }
        }
    }
    return page;
}

TEST_F(ColorFiltration, GrayAndBitonalComeBackAfterTheChecks)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 9, 5, 1);
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..", ".#." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    EXPECT_EQ(Run(gray.Ptr(), chain.Ptr()).Ptr(), gray.Ptr());
    EXPECT_EQ(Run(bw.Ptr()).Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 9x5" });
    LObj::CPtr<Image::IImage> result;
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 4, 4, 2);
    // Gray and bitonal must fail just as RGB does, which shows that the checks come before their
    // early return.
    for (const Image::IImage* image : { gray.Ptr(), bw.Ptr(), rgb.Ptr() }) {
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image, nullptr, nullptr), "colorfiltrationtransformer", 20);
        const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image, other.Ptr(), nullptr), "errors", 148);
        // Nine rows exceed the height of all three images (5, 2 and 4), so this region fails for
        // each of them.
        params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 4, 9)).Ptr());
        EXPECT_INTERNAL_ERROR(Run(image), "colorfiltrationtransformer", 24);
        // Without this reset the run after the loop would report the region instead of the colour
        // index.
        params->SetRegion(nullptr);
    }
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "colorfiltrationtransformer", 16);
    // New parameters (colour index 4) on RGB.
    EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "colorfilter", 36);
    // The setter refuses 4 although new parameters start with it, so the getter still returns 4
    // afterwards.
    EXPECT_INTERNAL_ERROR(params->SetColorIndex(4), "colorfiltrationparams", 14);
    EXPECT_EQ(params->GetColorIndex(), 4);
    // An index outside 0..3 at the first hue test.
    params->SetColorIndex(7);
    // Reading the pixels inside the checked expression also catches an error raised only when rows
    // are produced.
    EXPECT_INTERNAL_ERROR(ReadPixels(Run(rgb.Ptr()).Ptr()), "filtercolorcommon", 137);
}

TEST_F(ColorFiltration, OnePixelRegion)
{
    const CPixels source = ReadPixels(MakeRandomImage(Image::C_RGB, 12, 10, 7).Ptr());
    // The right and bottom edges are exclusive, so this rectangle holds pixel (5, 4) alone.
    params->SetRegion(MakeRectRegion(LObj::CRect(5, 4, 6, 5)).Ptr());
    for (int index = 0; index < 4; ++index) {
        params->SetColorIndex(index);
        for (int mode : { 0, 1, 2 }) {
            params->SetMode(mode);
            SCOPED_TRACE(testing::Message() << "index " << index << ", mode " << mode);
            const CPixels out = ExpectStripInvariant(ImageFromPixels(source).Ptr(), Runner());
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 12; ++x) {
                    if (x == 5 && y == 4) {
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        // Outside the region mode 1 gives white, while modes 0 and 2 leave the
                        // source. The pixel inside is only checked for strip invariance.
                        ASSERT_EQ(out.At(x, y, c), mode == 1 ? 255 : source.At(x, y, c)) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ColorFiltration, CleanBlackPageKeepsItsTextInModeOne)
{
    const CPixels page = TextPage(60, 40, false);
    params->SetColorIndex(1);
    params->SetMode(1);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(page).Ptr(), Runner()), page);
}

TEST_F(ColorFiltration, GreenBarVanishesAndTheTextStays)
{
    const CPixels page = TextPage(60, 40, true);
    params->SetColorIndex(1);
    for (int mode : { 0, 2 }) {
        params->SetMode(mode);
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(page).Ptr(), Runner()), TextPage(60, 40, false));
    }
}

TEST_F(ColorFiltration, EveryModeIsStripInvariantOnRandomPages)
{
    unsigned seed = 20;
    // Mode 3 runs here although an archive refuses it both when stored and when loaded.
    for (int mode : { 0, 1, 2, 3 }) {
        for (int index = 0; index < 4; ++index) {
            params->SetColorIndex(index);
            params->SetMode(mode);
            // Even indices filter the whole page, odd ones a region of 27 x 15 inside the 33 x 19
            // page.
            params->SetRegion(index % 2 == 0 ? nullptr : MakeRectRegion(LObj::CRect(3, 2, 30, 17)).Ptr());
            ExpectStripInvariant(MakeRandomImage(Image::C_RGB, 33, 19, seed++).Ptr(), Runner());
        }
    }
}

TEST_F(ColorFiltration, ParametersArchive)
{
    EXPECT_EQ(params->GetMode(), 2);
    EXPECT_TRUE(params->GetRegion().IsNull());
    params->SetRegion(MakeRectRegion(LObj::CRect(1, 2, 5, 6)).Ptr());
    params->SetColorIndex(3);
    params->SetMode(0);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const auto loaded = Create<Image::IColorFiltrationParams>(L"Image.ColorFiltrationParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetColorIndex(), 3);
    EXPECT_EQ(loaded->GetMode(), 0);
    EXPECT_EQ(loaded->GetRegion()->GetBoundingRect(), LObj::CRect(1, 2, 5, 6));
    // The two small values are the last bytes: 4 loads, 5 and a mode of 3 do not, and neither stores.
    std::vector<uint8_t> changed = bytes;
    // The colour index is the last byte but one and the mode is the last.
    changed[changed.size() - 2] = 4;
    DeserializeBytes(loaded.Ptr(), changed);
    EXPECT_EQ(loaded->GetColorIndex(), 4);
    changed[changed.size() - 2] = 5;
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), changed, L"filtration"), L"ERR_BAD_ARCHIVE", L"filtration");
    changed = bytes;
    changed.back() = 3;
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), changed, L"filtration"), L"ERR_BAD_ARCHIVE", L"filtration");
    params->SetColorIndex(5);
    EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "colorfiltrationparams", 24);
    // The index must be valid again, so that the mode alone causes the next failure.
    params->SetColorIndex(0);
    params->SetMode(3);
    EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "colorfiltrationparams", 25);
}

} // namespace
