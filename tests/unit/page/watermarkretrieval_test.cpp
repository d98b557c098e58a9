// The watermark retrievals' steps with what each is given (a recording transformer behind each module name, the
// image core's stretch itself), the letters size against the detector's reference, and the fit size.
#include <algorithm>
#include <sstream>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "color/colorityconversionparams.h"
#include "morphology/graymorphologyparams.h"
#include "oracles/fastquality_reference.h"
#include "toolset/fastqualitydetectorold.h"
#include "page/porouswatermarkretrievalimagetransformer.h"
#include "page/watermarkretrievalimagetransformer.h"
#include "smoothing/gausssmoothingparams.h"
#include "smoothing/unsharpmaskparams.h"
#include "support/scanpages.h"
#include "support/recordingtransformer.h"
#include "support/testsupport.h"
#include "tone/inversionparams.h"

using namespace TestSupport;

namespace {

// What a step was given: its name, then the values the chain sets.
std::string Describe(const std::string& name, const LObj::IObject* params, bool chain)
{
    // Turns a step into one comparable string, for example "Image.GrayMorphologyTransformer
    // operation=2 size=3 direction=0". A dynamic_cast of null gives null, so a step without
    // parameters falls through every branch and leaves the bare name.
    std::ostringstream text;
    text << name;
    if (const auto* p = dynamic_cast<const Image::IGrayMorphologyParams*>(params)) {
        text << " operation=" << p->GetOperation() << " size=" << p->GetRadius() << " direction=" << p->GetDirection();
    } else if (const auto* p = dynamic_cast<const Image::IGaussSmoothingParams*>(params)) {
        // The stream's default format prints 0.5 as "0.5" and a whole 4 as "4"; the expected
        // strings in the tests depend on that.
        text << " sigma=" << p->GetSigma();
    } else if (const auto* p = dynamic_cast<const Image::IUnsharpMaskParams*>(params)) {
        text << " sigma=" << p->GetSigma() << " amount=" << p->GetAmount() << " threshold=" << p->GetThreshold();
    } else if (const auto* p = dynamic_cast<const Image::IInversionParams*>(params)) {
        text << (p->GetRegion().IsNull() ? " whole" : " region");
    }
    // The suffix is what the converter test searches for to find a step that was handed the chain.
    return text.str() + (chain ? " chain" : "");
}

struct GrayName { static constexpr const wchar_t* Value = L"Image.ColorityConversionToGrayTransformer"; };
struct GrayMorphologyName { static constexpr const wchar_t* Value = L"Image.GrayMorphologyTransformer"; };
struct GaussName { static constexpr const wchar_t* Value = L"Image.GaussSmoothingTransformer"; };
struct UnsharpName { static constexpr const wchar_t* Value = L"Image.UnsharpMaskFilter"; };
struct FastBinarizerName { static constexpr const wchar_t* Value = L"Image.FastBinarizer"; };
struct InversionName { static constexpr const wchar_t* Value = L"Image.InversionTransformer"; };

// Records a retrieval as a list of strings. Module steps arrive through the hook, while the
// stretch shows up only in the image core's call log, so Run has to merge two sources into one
// order.
class WatermarkSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        registrations.AddRecording<GrayName>();
        registrations.AddRecording<GrayMorphologyName>();
        registrations.AddRecording<GaussName>();
        registrations.AddRecording<UnsharpName>();
        registrations.AddRecording<FastBinarizerName>();
        registrations.AddRecording<InversionName>();
        registrations.Add<Image::CColorityConversionParams>(L"Image.ColorityConversionParams");
        registrations.Add<Image::CGrayMorphologyParams>(L"Image.GrayMorphologyParams");
        registrations.Add<Image::CGaussSmoothingParams>(L"Image.GaussSmoothingParams");
        registrations.Add<Image::CUnsharpMaskParams>(L"Image.UnsharpMaskParams");
        registrations.Add<Image::CInversionParams>(L"Image.InversionParams");
        // The parameters are turned into text while the step runs, so nothing later depends on the
        // parameter object still existing. The size of the call log at that moment marks where the
        // step belongs among the core calls.
        RecordingHook() = [this](const CRecordedRun& run) {
            steps.emplace_back(Describe(run.Name, run.Params, run.ChainGiven), Gesso::Test::GetCallLog().size());
        };
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { RecordingHook() = nullptr; }

    // The steps in order, the image core's calls (the stretch) among them.
    std::vector<std::string> Run(Image::IImageTransformer& transformer, const Image::IImage* image,
        Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        // Both records start empty together, since the stored counts are positions in the call log
        // and would be wrong against older entries.
        steps.clear();
        Gesso::Test::ClearCallLog();
        LObj::CPtr<Image::IImage> result;
        transformer.Transform(result, image, nullptr, chain);
        const auto calls = Gesso::Test::GetCallLog();
        std::vector<std::string> merged;
        size_t next = 0;
        // Appends the core calls not yet taken, up to the given count. In the plain chain the
        // first two steps carry count 0 and the smoothing carries 1, so the stretch lands between
        // them.
        const auto callsBefore = [&](size_t count) {
            for (; next < count; ++next) {
                merged.push_back(calls[next].Name + " " + calls[next].Params + (calls[next].ChainGiven ? " chain" : ""));
            }
        };
        for (const auto& step : steps) {
            callsBefore(step.second);
            merged.push_back(step.first);
        }
        // Core calls made after the last module step have no step to pull them in, so they are
        // added here.
        callsBefore(calls.size());
        return merged;
    }

    CTestRegistrations registrations;
    // Each module step with the number of image-core calls made before it.
    std::vector<std::pair<std::string, size_t>> steps;
};

// Glyph sizes follow the resolution: small at 100 dpi.
LObj::CPtr<Image::IImage> ScanPage(int width, int height, int resolution = 300)
{
    // Tests build a page twice, once for the transformer and once for the reference, so equal
    // arguments must give equal pixels.
    return MakeGrayImage(width, height, ScanPages::MakeScanPage(width, height, resolution, 5).Ink);
}

// A fifth of the letters' height plus width, rounded by adding 0.5 and truncating: 12 and 10 give
// 4.4, then 4.9, then 4. If the detector reports failure the size is 0.
int ReferenceLettersSize(const Image::IImage* gray)
{
    std::vector<float> features;
    if (FastQualityReference::Detect(ReadPixels(gray), features) != 0) {
        return 0;
    }
    return static_cast<int>((features[Image::FQF_LettersHeight] + features[Image::FQF_LettersWidth]) * 0.2f + 0.5f);
}

} // namespace

TEST_F(WatermarkSteps, ThePlainChainErodesByTheLettersSizeThenStretchesSmoothsSharpensAndBinarizes)
{
    // The erosion size is the letters size held within 1 to 6, so the noise image with letters 0
    // still gets 1. The 100 dpi page is listed without limits, so its estimate has to lie in that
    // range by itself. The fit brings the longer side down to 500: for 620 x 540 the height is 540
    // * 500 / 620 = 435.5, cut to 435.
    const struct {
        LObj::CPtr<Image::IImage> Image;
        int Size;
        CSize Fit;
    } cases[] = {
        { MakeRandomImage(Image::C_Gray, 90, 60, 1), 1, CSize(90, 60) }, // no block: letters 0
        { ScanPage(620, 540), std::min(6, std::max(1, ReferenceLettersSize(ScanPage(620, 540).Ptr()))), CSize(500, 435) },
        { ScanPage(1000, 400), std::min(6, std::max(1, ReferenceLettersSize(ScanPage(1000, 400).Ptr()))), CSize(500, 200) },
        { ScanPage(600, 400, 100), ReferenceLettersSize(ScanPage(600, 400, 100).Ptr()), CSize(500, 333) },
    };
    Image::CWatermarkRetrievalImageTransformer transformer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::string fit = std::to_string(c.Fit.Width) + "x" + std::to_string(c.Fit.Height);
        const std::vector<std::string> expected = { "Image.ColorityConversionToGrayTransformer",
            "Image.GrayMorphologyTransformer operation=2 size=" + std::to_string(c.Size) + " direction=0",
            "Image.StretchTransformer size=" + fit + " res=300x300 mode=0", "Image.GaussSmoothingTransformer sigma=0.5",
            "Image.UnsharpMaskFilter sigma=4 amount=10 threshold=0", "Image.FastBinarizer" };
        // Comparing whole lists checks the order, the parameters and that no extra step ran; a
        // step given a chain would also differ by its suffix.
        EXPECT_EQ(Run(transformer, c.Image.Ptr()), expected);
    }
}

TEST_F(WatermarkSteps, ThePorousChainHasFixedSteps)
{
    Image::CPorousWatermarkRetrievalImageTransformer transformer;
    // Unlike the plain chain, no size here follows the letters. The word "whole" means that the
    // inversion was given a null region.
    const std::vector<std::string> expected = { "Image.ColorityConversionToGrayTransformer",
        "Image.GrayMorphologyTransformer operation=9 size=1 direction=0", "Image.InversionTransformer whole",
        "Image.GrayMorphologyTransformer operation=1 size=2 direction=0",
        "Image.GrayMorphologyTransformer operation=2 size=3 direction=0",
        "Image.StretchTransformer size=500x250 res=300x300 mode=0", "Image.FastBinarizer" };
    EXPECT_EQ(Run(transformer, ScanPage(1000, 500).Ptr()), expected);
}

TEST_F(WatermarkSteps, AGivenChainGetsOneScalingConverterAndNoStepSeesIt)
{
    Image::CWatermarkRetrievalImageTransformer plain;
    Image::CPorousWatermarkRetrievalImageTransformer porous;
    // The casts give the braced list a single element type, as the two transformers are of
    // different classes.
    for (Image::IImageTransformer* transformer : { static_cast<Image::IImageTransformer*>(&plain),
             static_cast<Image::IImageTransformer*>(&porous) }) {
        const auto chain = MakeChain();
        // Run finishes before the loop body starts, so the chain is already filled when it is
        // described below. Each transformer gets a new chain, so the single entry is its own.
        for (const std::string& step : Run(*transformer, MakeRandomImage(Image::C_Gray, 2000, 8, 1).Ptr(), chain.Ptr())) {
            EXPECT_EQ(step.find(" chain"), std::string::npos) << step;
        }
        // The scale is 500 / 2000 = 0.25, which takes the height from 8 to 2.
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "scaling 2000x8->500x2" });
    }
}

TEST_F(WatermarkSteps, LettersSizeFollowsTheDetector)
{
    // Pages with letters and plain noise, including a narrow page and an image one pixel wide, so
    // both the measured and the zero results are compared.
    for (const auto& image : { ScanPage(620, 540), ScanPage(300, 1200), MakeRandomImage(Image::C_Gray, 400, 300, 2),
             MakeRandomImage(Image::C_Gray, 65, 65, 2), MakeRandomImage(Image::C_Gray, 1, 900, 2) }) {
        EXPECT_EQ(Image::EstimateLettersSize(image.Ptr()), ReferenceLettersSize(image.Ptr()));
    }
    // Makes sure the agreement above is not just zero against zero.
    EXPECT_GT(Image::EstimateLettersSize(ScanPage(620, 540).Ptr()), 0);
    EXPECT_EQ(Image::EstimateLettersSize(MakeRandomImage(Image::C_Gray, 65, 65, 2).Ptr()), 0);
    // An RGB image yields 0 without an error, whereas a null image is an internal error.
    EXPECT_EQ(Image::EstimateLettersSize(MakeRandomImage(Image::C_RGB, 300, 300, 2).Ptr()), 0);
    EXPECT_INTERNAL_ERROR(Image::EstimateLettersSize(nullptr), "watermarkretrieval", 41);
}

TEST_F(WatermarkSteps, FitSizeAsksTheStretchAtTheScaleOfTheLongerSide)
{
    // An image within 500 on its longer side keeps its size, and a larger one is scaled by 500
    // over that side, whichever side it is. At 501 x 20 the short side becomes 19.96 and comes out
    // as 20.
    const struct {
        CSize Source, Fit;
    } cases[] = { { CSize(400, 300), CSize(400, 300) }, { CSize(2000, 1000), CSize(500, 250) },
        { CSize(1000, 2000), CSize(250, 500) }, { CSize(501, 20), CSize(500, 20) } };
    for (const auto& c : cases) {
        const CSize fit = Image::GetWatermarkResultSize(c.Source);
        EXPECT_EQ(fit.Width, c.Fit.Width);
        EXPECT_EQ(fit.Height, c.Fit.Height);
    }
}
