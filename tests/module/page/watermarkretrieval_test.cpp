// Both watermark retrievals through the loader: the fit into 500 x 500, the scaling converter for a given chain
// while the steps run without one, each chain's steps by name in order and its result against the same steps
// run by hand, every colority and thin images, strip invariance, and the failures.
#include <algorithm>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "igraymorphologyparams.h"
#include "iunsharpmaskparams.h"
#include "oracles/fastquality_reference.h"
#include "support/scanpages.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// The position in this array is the "which" passed around below: 0 takes the plain steps, 1 the
// porous ones. The tests pick the expected log and the hand-run reference by that number, so
// swapping the entries would compare each class with the other's steps.
const wchar_t* const Names[2] = { L"Image.WatermarkRetrievalTransformer",
    L"Image.PorousWatermarkRetrievalTransformerClass" };

class WatermarkRetrieval : public CTransformerTest<> {
protected:
    // The fixture is given no class name because its tests cover two classes; each test creates
    // its transformer from Names instead.
    WatermarkRetrieval() : CTransformerTest(nullptr) {}

    // Creates a new transformer for every call, so no run can depend on an earlier one through the
    // object. Parameters are always null here; the Failures test covers a given object. Without a
    // chain argument the run gets a null chain.
    LObj::CPtr<Image::IImage> RunNamed(int which, const Image::IImage* image,
        Image::ICompoundCoordinatesConverter* chain = nullptr) const
    {
        LObj::CPtr<Image::IImage> result;
        Create<Image::IImageTransformer>(Names[which])->Transform(result, image, nullptr, chain);
        return result;
    }
};

// Gives a gray page with text, built from the ink plane alone. Colour and bitonal sources come
// from MakeRandomImage in the later tests.
LObj::CPtr<Image::IImage> Page(int width, int height)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(width, height, 300, 5);
    return MakeGrayImage(width, height, page.Ink);
}

// Runs one step in isolation with a null chain. The hand-run references are composed of these
// calls, each taking the previous step's result.
LObj::CPtr<Image::IImage> ByName(const wchar_t* transformer, const Image::IImage* image, const LObj::IObject* params)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(transformer)->Transform(result, image, params, nullptr);
    return result;
}

LObj::CPtr<Image::IImage> Morphology(const Image::IImage* image, Image::TGrayMorphologyOperation operation, int size)
{
    const auto params = Create<Image::IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    params->SetOperation(operation);
    params->SetRadius(size);
    return ByName(L"Image.GrayMorphologyTransformer", image, params.Ptr());
}

// Resolution 300 x 300 and mode 0 must stay equal to what the retrievals pass themselves; the
// chain test checks the same values as "size=500x250 res=300x300 mode=0".
LObj::CPtr<Image::IImage> Stretch(const Image::IImage* image, CSize size)
{
    const auto params = Create<Image::IStretchParams>(L"Image.StretchParams");
    params->SetResultSize(size, 300, 300);
    params->SetMode(0);
    return ByName(L"Image.StretchTransformer", image, params.Ptr());
}

// The plain chain by hand with the erosion size given.
LObj::CPtr<Image::IImage> PlainByHand(const Image::IImage* gray, int size, CSize fit)
{
    // The erosion comes before the stretch, so its size counts source pixels. On a 620 x 540 page
    // reduced to 500 x 435, eroding afterwards with the same number would cover a larger part of
    // the page.
    auto image = Stretch(Morphology(gray, Image::GMO_Erosion, size).Ptr(), fit);
    const auto gauss = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    gauss->SetSigma(0.5);
    image = ByName(L"Image.GaussSmoothingTransformer", image.Ptr(), gauss.Ptr());
    const auto unsharp = Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    unsharp->SetSigma(4.0);
    unsharp->SetAmount(10.0);
    unsharp->SetThreshold(0);
    image = ByName(L"Image.UnsharpMaskFilter", image.Ptr(), unsharp.Ptr());
    // The binarizer gets no parameter object, which is why its entry in the expected logs ends
    // with a blank after the name.
    return ByName(L"Image.FastBinarizer", image.Ptr(), nullptr);
}

// The porous steps by hand. The sizes 1, 2 and 3 are fixed, so no letter size is needed, and the
// stretch comes after all the morphology, where PlainByHand does it right after its single
// erosion.
LObj::CPtr<Image::IImage> PorousByHand(const Image::IImage* gray, CSize fit)
{
    const auto inversion = Create<LObj::IObject>(L"Image.InversionParams");
    auto image = ByName(L"Image.InversionTransformer", Morphology(gray, Image::GMO_WhiteTopHat, 1).Ptr(), inversion.Ptr());
    image = Morphology(Morphology(image.Ptr(), Image::GMO_Dilation, 2).Ptr(), Image::GMO_Erosion, 3);
    return ByName(L"Image.FastBinarizer", Stretch(image.Ptr(), fit).Ptr(), nullptr);
}

// Reduces the log to "transformer params" strings for the listed steps and keeps their order. The
// stretch is not in the list, so the expected logs leave it out too; its count and parameters are
// checked through the call log in the chain test.
std::vector<std::string> ChainNames(const std::vector<Gesso::Test::CRunByNameEntry>& log)
{
    static const char* const steps[] = { "Image.ColorityConversionToGrayTransformer", "Image.GrayMorphologyTransformer",
        "Image.InversionTransformer", "Image.GaussSmoothingTransformer", "Image.UnsharpMaskFilter",
        "Image.FastBinarizer" };
    std::vector<std::string> names;
    for (const auto& entry : log) {
        if (std::find(std::begin(steps), std::end(steps), entry.Transformer) != std::end(steps)) {
            names.push_back(entry.Transformer + " " + entry.ParamsClass);
        }
    }
    return names;
}

} // namespace

TEST_F(WatermarkRetrieval, ResultSizeFitsInto500)
{
    // The longer side comes down to 500 and the other follows in proportion: 2000 x 1000 is scaled
    // by 0.25 to 500 x 250. Sources that already fit are not enlarged, and a side does not vanish:
    // 1000 x 1 would give a height of 0.5 but must give 1.
    const struct {
        CSize Source, Fit;
    } cases[] = {
        { CSize(400, 300), CSize(400, 300) }, { CSize(2000, 1000), CSize(500, 250) }, { CSize(500, 500), CSize(500, 500) },
        { CSize(3000, 3000), CSize(500, 500) }, { CSize(1, 1), CSize(1, 1) }, { CSize(1000, 1), CSize(500, 1) },
        { CSize(1, 1000), CSize(1, 500) },
    };
    for (const wchar_t* name : Names) {
        const auto transformer = Create<Image::IImageTransformer>(name);
        for (const auto& c : cases) {
            // Starts from an impossible size, so a call that returns true without writing the size
            // fails the comparison.
            CSize size(-1, -1);
            EXPECT_TRUE(transformer->GetResultSize(c.Source, nullptr, size));
            EXPECT_EQ(size.Width, c.Fit.Width) << c.Source.Width << " x " << c.Source.Height;
            EXPECT_EQ(size.Height, c.Fit.Height) << c.Source.Width << " x " << c.Source.Height;
            const auto converter = transformer->CreateCoordinatesConverter(c.Source, nullptr);
            // A scaling converter is expected even where the size does not change, as in "scaling
            // 400x300->400x300".
            EXPECT_EQ(Gesso::Test::DescribeConverter(converter.Ptr()),
                "scaling " + std::to_string(c.Source.Width) + "x" + std::to_string(c.Source.Height) + "->"
                    + std::to_string(c.Fit.Width) + "x" + std::to_string(c.Fit.Height));
        }
    }
}

TEST_F(WatermarkRetrieval, AGivenChainGetsTheScalingConverterAndTheStepsRunWithoutIt)
{
    const auto page = Page(700, 350);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        const auto chain = MakeChain();
        // Cleared right before the run, so that the log read below holds the calls of this
        // retrieval and none from the previous round.
        Gesso::Test::ClearCallLog();
        const auto result = RunNamed(which, page.Ptr(), chain.Ptr());
        // Must stop the test on failure, because the next line reads element 0.
        ASSERT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), 1);
        EXPECT_EQ(DescribeSteps(chain.Ptr())[0], "scaling 700x350->500x250");
        int stretches = 0;
        for (const auto& call : Gesso::Test::GetCallLog()) {
            EXPECT_FALSE(call.ChainGiven) << call.Name;
            if (call.Name == "Image.StretchTransformer") {
                ++stretches;
                EXPECT_EQ(call.Params, "size=500x250 res=300x300 mode=0");
            }
        }
        // Without this count, a run that never stretched would pass the loop above, since the
        // parameters are compared only when a stretch is met.
        EXPECT_EQ(stretches, 1);
        const CPixels pixels = ReadPixels(result.Ptr());
        EXPECT_EQ(pixels.Colority, Image::C_BW);
        EXPECT_EQ(pixels.Width, 500);
        EXPECT_EQ(pixels.Height, 250);
    }
}

TEST_F(WatermarkRetrieval, EachChainRunsItsStepsByNameAndGivesTheirResult)
{
    const auto page = Page(620, 540);
    const auto gray = ByName(L"Image.ColorityConversionToGrayTransformer", page.Ptr(),
        Create<LObj::IObject>(L"Image.ColorityConversionParams").Ptr());
    // The fit of 620 x 540: the width becomes 500 and the height 540 * 500 / 620 = 435.48, cut to
    // 435.
    const CSize fit(500, 435);
    const std::vector<std::string> plainLog = { "Image.ColorityConversionToGrayTransformer Image.ColorityConversionParams",
        "Image.GrayMorphologyTransformer Image.GrayMorphologyParams",
        "Image.GaussSmoothingTransformer Image.GaussSmoothingParams", "Image.UnsharpMaskFilter Image.UnsharpMaskParams",
        "Image.FastBinarizer " };
    const std::vector<std::string> porousLog = { "Image.ColorityConversionToGrayTransformer Image.ColorityConversionParams",
        "Image.GrayMorphologyTransformer Image.GrayMorphologyParams", "Image.InversionTransformer Image.InversionParams",
        "Image.GrayMorphologyTransformer Image.GrayMorphologyParams",
        "Image.GrayMorphologyTransformer Image.GrayMorphologyParams", "Image.FastBinarizer " };
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        // The gray reference above was itself made by a run by name, so the log is cleared after
        // it. It is then read before the hand-run steps below add their own entries.
        Gesso::Test::ClearRunByNameLog();
        const auto result = RunNamed(which, page.Ptr());
        // The steps' own runs by name (the unsharp mask's Gaussian) come in between the chain's.
        const std::vector<std::string> log = ChainNames(Gesso::Test::GetRunByNameLog());
        const std::vector<std::string>& expected = which == 0 ? plainLog : porousLog;
        // Searches for the expected entries as a subsequence: each search starts behind the
        // previous match, so the order counts and a repeated entry needs its own match. Entries in
        // between are skipped.
        auto at = log.begin();
        for (const std::string& entry : expected) {
            at = std::find(at, log.end(), entry);
            ASSERT_NE(at, log.end()) << entry;
            ++at;
        }
        const auto morphologies = [](const std::vector<std::string>& names) {
            return std::count(names.begin(), names.end(), "Image.GrayMorphologyTransformer Image.GrayMorphologyParams");
        };
        // The subsequence search would not notice an extra morphology step, so the numbers must
        // agree as well: one for the plain steps, three for the porous ones.
        EXPECT_EQ(morphologies(log), morphologies(expected));
        if (which == 1) {
            EXPECT_SAME_IMAGE(result.Ptr(), PorousByHand(gray.Ptr(), fit).Ptr());
            continue;
        }
        // The erosion size: the page's letters size from the detector's features, clamped to 1..6.
        std::vector<float> features;
        // Computed from the same gray image that the erosion gets. A failed detection must end the
        // test here, as elements 16 and 17 are read next.
        ASSERT_EQ(FastQualityReference::Detect(ReadPixels(gray.Ptr()), features), 0);
        // A fifth of the sum of the two features, rounded to the nearest integer for positive
        // values: a sum of 12 gives 2.4 + 0.5 = 2.9, cut to 2.
        const int letters = static_cast<int>((features[17] + features[16]) * 0.2f + 0.5f);
        // Makes sure the page gives a size above the lower clamp; otherwise a retrieval that
        // always eroded with 1 could pass the comparison.
        EXPECT_GT(letters, 1);
        EXPECT_SAME_IMAGE(result.Ptr(), PlainByHand(gray.Ptr(), std::min(6, std::max(1, letters)), fit).Ptr());
    }
}

TEST_F(WatermarkRetrieval, EveryColorityAndThinImagesBecomeBitonalAtTheFitSize)
{
    // Covers sources below the limit, one above it in width only (600 x 220), and one-pixel sides
    // with and without scaling, such as 1 x 700 and 1 x 40.
    const struct {
        int Colority, Width, Height;
    } cases[] = {
        { Image::C_BW, 90, 70 }, { Image::C_Gray, 90, 70 }, { Image::C_RGB, 90, 70 }, { Image::C_RGB, 600, 220 },
        { Image::C_Gray, 1, 700 }, { Image::C_Gray, 700, 1 }, { Image::C_Gray, 1, 1 }, { Image::C_BW, 1, 40 },
        { Image::C_RGB, 40, 1 },
    };
    for (int which = 0; which < 2; ++which) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(which) + ": colority " + std::to_string(c.Colority) + " "
                + std::to_string(c.Width) + " x " + std::to_string(c.Height));
            const auto result = RunNamed(which, MakeRandomImage(c.Colority, c.Width, c.Height, 8).Ptr());
            CSize fit;
            // The expected size is asked from the transformer, so this test checks that image and
            // announced size agree; ResultSizeFitsInto500 checks the announced values themselves.
            Create<Image::IImageTransformer>(Names[which])->GetResultSize(CSize(c.Width, c.Height), nullptr, fit);
            const CPixels pixels = ReadPixels(result.Ptr());
            EXPECT_EQ(pixels.Colority, Image::C_BW);
            EXPECT_EQ(pixels.Width, fit.Width);
            EXPECT_EQ(pixels.Height, fit.Height);
        }
    }
}

TEST_F(WatermarkRetrieval, ResultsAreStripInvariant)
{
    for (int which = 0; which < 2; ++which) {
        for (const int colority : { Image::C_Gray, Image::C_RGB }) {
            SCOPED_TRACE(std::to_string(which) + ": colority " + std::to_string(colority));
            // Both sides are below 500, so the fit leaves the size unchanged here and the
            // comparison mainly exercises the filters and the binarizer.
            ExpectStripInvariant(MakeRandomImage(colority, 150, 140, 3).Ptr(),
                [this, which](const Image::IImage* s) { return RunNamed(which, s); });
        }
    }
}

TEST_F(WatermarkRetrieval, Failures)
{
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        EXPECT_INTERNAL_ERROR(RunNamed(which, nullptr), "watermarkretrieval", 77);
        const auto transformer = Create<Image::IImageTransformer>(Names[which]);
        // One side of zero or less is enough to be refused, whichever side it is and even if the
        // other is valid.
        for (const CSize size : { CSize(0, 5), CSize(5, 0), CSize(-1, 8), CSize(0, 0) }) {
            EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(size, nullptr), "watermarkretrieval", 59);
        }
        // A parameter object is only handed on to the result size, which does not read it.
        const auto other = Create<LObj::IObject>(L"Image.MirrorParams");
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, MakeRandomImage(Image::C_Gray, 30, 20, 2).Ptr(), other.Ptr(), nullptr);
        // The run must still end in a bitonal image although the given object belongs to an
        // unrelated transformer.
        EXPECT_EQ(result->GetColority(), Image::C_BW);
    }
}
