// The pixel upscaler through the loader: every mode's chain as the call and run-by-name logs show it, the
// sizes, mode 0, short images, and what is refused.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "ipixelupscalerparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the upscaler on small random images and turns each outcome into text, sizes or errors that
// can be compared. The fixture names the transformer and its parameter class, and one params
// object serves a whole test, so a mode set with SetMode stays in force until the next call. Steps
// depends on order: it clears both hook logs, runs the transformer, reads the pixels, and then
// builds one line from what was logged. The other tests look at the converter chain, the result
// sizes, and the errors raised for bad arguments and damaged archives.
class PixelUpscaler : public CTransformerTest<Image::IPixelUpscalerParams> {
protected:
    PixelUpscaler() : CTransformerTest(L"Image.PixelUpscaler", L"Image.PixelUpscalerParams") {}

    // The chain's steps: the image core's stretches by their parameters, the module's transformers by name.
    std::string Steps(int mode, int side)
    {
        params->SetMode(mode);
        Gesso::Test::ClearCallLog();
        Gesso::Test::ClearRunByNameLog();
        const LObj::CPtr<Image::IImage> result = Run(MakeRandomImage(Image::C_Gray, side, side, 3).Ptr());
        // The pixels are read before the logs, so any work put off until reading would be logged
        // too.
        ReadPixels(result.Ptr());
        std::string steps;
        for (const auto& entry : Gesso::Test::GetRunByNameLog()) {
            // Stretches are skipped here because the call log below lists them with their scale
            // and mode.
            if (entry.Transformer == "Image.StretchTransformer") {
                continue;
            }
            // Cuts the six characters of the "Image." prefix.
            steps += (steps.empty() ? "" : " ") + entry.Transformer.substr(6);
        }
        std::string stretches;
        for (const auto& entry : Gesso::Test::GetCallLog()) {
            if (entry.Name == "Image.StretchTransformer") {
                stretches += (stretches.empty() ? "" : " ") + entry.Params;
            }
        }
        return stretches + " | " + steps + " | " + (result->GetColority() == Image::C_BW ? "bitonal" : "gray");
    }
};

} // namespace

TEST_F(PixelUpscaler, EveryModesChain)
{
    // Bars separate stretches, named steps and colority, so a run that logs nothing reads " |  |
    // gray". Two stretches multiply to the final factor: 5 x 0.4 = 2 in mode 3, 6 x 0.5 = 3 in
    // mode 8, 10 x 0.4 = 4 in mode 9. Mode 9 appears at two sides because side 50 takes a single
    // stretch by 4 where side 40 takes two.
    const struct {
        int Mode, Side;
        std::string Expected;
    } cases[] = {
        { 1, 30, " |  | gray" },
        { 5, 30, " |  | gray" },
        { 3, 30, "scale=5 mode=1 scale=0.4 mode=0 | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 4, 30, " | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 8, 30, "scale=6 mode=1 scale=0.5 mode=1 | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 9, 40, "scale=1e+01 mode=1 scale=0.4 mode=0 | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 9, 50, "scale=4 mode=1 | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 10, 30, "scale=4 mode=1 | GaussSmoothingTransformer GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
        { 13, 50, "scale=4 mode=1 | GaussSmoothingTransformer ColorityConversionToRLETransformer | bitonal" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Steps(c.Mode, c.Side), c.Expected) << "mode " << c.Mode << ", side " << c.Side;
    }
    // The copied parameters leave the caller's object as it was.
    for (int mode : { 4, 6, 7 }) {
        params->SetMode(mode);
        const CPixels result = ReadPixels(Run(MakeRandomImage(Image::C_Gray, 12, 9, 1).Ptr()).Ptr());
        EXPECT_EQ(params->GetMode(), mode);
        // Mode 4 doubles the 12 columns to 24; modes 6 and 7 triple them to 36.
        EXPECT_EQ(result.Width, mode == 4 ? 24 : 36);
    }
}

TEST_F(PixelUpscaler, ModeZeroShortImagesAndSizes)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 9, 8, 2);
    params->SetMode(0);
    const auto chain = MakeChain();
    // Pointers are compared: mode 0 must hand back the source image itself, not an equal copy, yet
    // still append one step.
    EXPECT_EQ(Run(gray.Ptr(), chain.Ptr()).Ptr(), gray.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    // Four rows high: the image core's stretch by the factor in mode 1, gray, with its own converter.
    params->SetMode(9);
    Gesso::Test::ClearCallLog();
    const auto shortChain = MakeChain();
    const LObj::CPtr<Image::IImage> stretched = Run(MakeRandomImage(Image::C_Gray, 9, 4, 2).Ptr(), shortChain.Ptr());
    EXPECT_EQ(stretched->GetColority(), Image::C_Gray);
    EXPECT_EQ(Gesso::Test::GetCallLog().at(0).Params, "scale=4 mode=1");
    EXPECT_EQ(DescribeSteps(shortChain.Ptr()).size(), 1u);
    params->SetMode(5);
    const auto scaled = MakeChain();
    const LObj::CPtr<Image::IImage> result = Run(gray.Ptr(), scaled.Ptr());
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 27);
    // Mode 5 triples the resolution along with the size, 300 to 900.
    EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 900);
    const auto expected = MakeChain();
    expected->Append(ConvertersCreator()->CreateScaling(CSize(9, 8), CSize(27, 24)).Ptr());
    EXPECT_EQ(DescribeChain(scaled.Ptr()), DescribeChain(expected.Ptr()));
}

TEST_F(PixelUpscaler, Refused)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 9, 8, 2);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "pixelupscaler", 33);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "pixelupscaler", 34);
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_RGB, 9, 8, 2).Ptr()), "pixelupscaler", 36);
    CSize size;
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(9, 8), nullptr, size), "pixelupscaler", 261);
    params->SetMode(2);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "pixelupscaler", 242);
    // A mode past 13 is stored, then refused before any image is made.
    params->SetMode(14);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "image.pixelupscalerparams", 90);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(9, 8), params.Ptr(), size), "image.pixelupscalerparams", 90);
    EXPECT_INTERNAL_ERROR(StoreObject(params.Ptr()), "pixelupscalerparams", 36);
    for (uint8_t stored : { uint8_t(14), uint8_t(255) }) {
        // Mode 13 is the largest that can be stored, so the archive is written normally first. The
        // test relies on the mode being its last byte, which is then overwritten with a value the
        // loader must refuse.
        params->SetMode(13);
        std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
        bytes.back() = stored;
        EXPECT_CHECK_ERROR(DeserializeBytes(Create<LObj::IObject>(L"Image.PixelUpscalerParams").Ptr(), bytes),
            L"ERR_BAD_ARCHIVE", L"memory");
    }
}
