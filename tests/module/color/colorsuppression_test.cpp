// Colour suppression through the loader: uniform areas of the worked colours, what comes back unchanged and
// what is refused.
#include <gtest/gtest.h>
#include "icolorsupressionparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the colour suppression transformer on flat blocks of one colour over gray paper and
// compares a pixel of each block with a worked value. Page draws the input, and the shared params
// carry hue and chroma threshold into the runs. Other tests cover the images that come back as the
// same object, the refused inputs and the parameters' archive.
class ColorSuppression : public CTransformerTest<Image::IColorSupressionParams> {
protected:
    ColorSuppression() : CTransformerTest(L"Image.ColorSupressionTransformer", L"Image.ColorSupressionParams") {}
};

// A page of one gray level (its luminance) with a block of one colour from (x0, y0), w x h.
LObj::CPtr<Image::IImage> Page(int width, int height, int paper, const std::vector<std::array<int, 7>>& blocks)
{
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3, static_cast<uint8_t>(paper));
    for (const auto& b : blocks) { // x0, y0, w, h, blue, green, red
        for (int y = b[1]; y < b[1] + b[3]; ++y) {
            for (int x = b[0]; x < b[0] + b[2]; ++x) {
                // Pixels are three bytes in blue, green, red order with no row padding. Nothing
                // clips a block, so it must lie wholly inside the page.
                uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
                p[0] = uint8_t(b[4]), p[1] = uint8_t(b[5]), p[2] = uint8_t(b[6]);
            }
        }
    }
    return MakeRGBImage(width, height, bgr);
}

std::array<int, 3> PixelAt(const CPixels& p, int x, int y) { return { p.At(x, y, 0), p.At(x, y, 1), p.At(x, y, 2) }; }

} // namespace

TEST_F(ColorSuppression, UniformAreasOfTheWorkedColours)
{
    // Expected is in blue, green, red order like the input. On paper 180, gray 30 goes to 0 and 60
    // to 51, while 200 keeps its value.
    const struct {
        int Paper, B, G, R;
        std::array<int, 3> Expected;
    } cases[] = {
        { 180, 0, 0, 255, { 108, 105, 255 } },
        { 230, 0, 0, 255, { 206, 205, 255 } },
        { 180, 40, 40, 200, { 132, 130, 230 } },
        { 180, 0, 0, 0, { 0, 0, 0 } },
        { 180, 30, 30, 30, { 0, 0, 0 } },
        { 180, 60, 60, 60, { 51, 51, 51 } },
        { 180, 200, 200, 200, { 200, 200, 200 } },
        { 180, 255, 255, 255, { 255, 255, 255 } },
        { 180, 0, 255, 0, { 0, 254, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "paper " << c.Paper << ", colour " << c.B << "," << c.G << "," << c.R);
        // A block of 12 x 12 on a page mostly paper, so that the background is the paper.
        const LObj::CPtr<Image::IImage> page = Page(60, 40, c.Paper, { { 20, 10, 12, 12, c.B, c.G, c.R } });
        const CPixels result = ExpectStripInvariant(page.Ptr(), Runner());
        // The block covers columns 20 to 31 and rows 10 to 21, so (26, 16) lies in its middle,
        // away from the paper around it.
        EXPECT_EQ(PixelAt(result, 26, 16), c.Expected);
    }
}

TEST_F(ColorSuppression, ReturnedUnchangedAndRefused)
{
    for (const LObj::CPtr<Image::IImage>& image : { MakeRandomImage(Image::C_Gray, 9, 9, 1), MakeBWImage({ "#.", ".#" }) }) {
        const auto chain = MakeChain();
        LObj::CPtr<Image::IImage> result;
        // Gray and bitonal pass with null parameters, which RGB refuses below.
        transformer->Transform(result, image.Ptr(), nullptr, chain.Ptr());
        EXPECT_EQ(result.Ptr(), image.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    }
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 12, 12, 2);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), nullptr, nullptr), "colorsuppressfilter", 72);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), Create<LObj::IObject>(L"Image.MirrorParams").Ptr(), nullptr),
        "errors", 148);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "colorsuppressfilter", 61);
    // The setter takes these values without a report; they are refused only when the transformer
    // runs.
    for (int threshold : { 0, 255, -1 }) {
        params->SetChromaThreshold(threshold);
        EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "colorsuppressfilter", 76);
    }
    // A valid threshold again, so that the image size is what fails next. Each side is made short
    // in turn.
    params->SetChromaThreshold(25);
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_RGB, 4, 100, 2).Ptr()), "colorsuppressfilter", 320);
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_RGB, 100, 4, 2).Ptr()), "colorsuppressfilter", 320);
    // The archive: the hue byte and the threshold, unchecked.
    params->SetHue(170);
    params->SetChromaThreshold(-3);
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetHue(), 170);
    // The negative threshold survives the round trip, so a loaded object can still hold a value
    // that a run refuses.
    EXPECT_EQ(loaded->GetChromaThreshold(), -3);
}
