// The run-by-name helpers of page analysis: each runs its name once with the parameters as given and no chain (a
// recording transformer stands behind each name), the turn by -90 degrees with its parameters, and the checked
// creations.
#include <algorithm>
#include <functional>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "morphology/graymorphologyparams.h"
#include "morphology/morphologicalfilteringparams.h"
#include "smoothing/sigmafilterparams.h"
#include "page/pageanalysishelpers.h"
#include "support/recordingtransformer.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The runs recorded so far, shared by the hook and the tests. The vector is a function-local
// static that outlives each test, so SetUp has to empty it before a test counts anything.
std::vector<CRecordedRun>& Runs()
{
    static std::vector<CRecordedRun> runs;
    return runs;
}

// Each tag type carries a registered name as a compile-time constant, because AddRecording takes
// the name as a template argument.
struct FastBinarizerName { static constexpr const wchar_t* Value = L"Image.FastBinarizer"; };
struct GradientName { static constexpr const wchar_t* Value = L"Image.GradientMagnitudeCalculator"; };
struct MorphologyName { static constexpr const wchar_t* Value = L"Image.MorphologicalFilter"; };
struct GrayMorphologyName { static constexpr const wchar_t* Value = L"Image.GrayMorphologyTransformer"; };
struct SigmaName { static constexpr const wchar_t* Value = L"Image.SigmaFilter"; };
struct FastHoughName { static constexpr const wchar_t* Value = L"Image.FastHoughTransformerTransformer"; };

// Puts a recording transformer behind each of the six names and registers the real parameter
// classes. A helper can then be judged by what it asked for, without running any filter.
class PageHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        registrations.AddRecording<FastBinarizerName>();
        registrations.AddRecording<GradientName>();
        registrations.AddRecording<MorphologyName>();
        registrations.AddRecording<GrayMorphologyName>();
        registrations.AddRecording<SigmaName>();
        registrations.AddRecording<FastHoughName>();
        registrations.Add<Image::CMorphologicalFilteringParams>(L"Image.MorphologicalFilteringParams");
        registrations.Add<Image::CGrayMorphologyParams>(L"Image.GrayMorphologyParams");
        registrations.Add<Image::CSigmaFilterParams>(L"Image.SigmaFilterParams");
        // The hook needs no capture, since Runs() is reachable from anywhere. It stores a copy of
        // the run record, but the Params pointer in it still refers to the caller's object.
        RecordingHook() = [](const CRecordedRun& run) { Runs().push_back(run); };
        // The recorded runs and both library logs are emptied last, so whatever the registrations
        // may have left there is not counted.
        Runs().clear();
        Gesso::Test::ClearRunByNameLog();
        Gesso::Test::ClearCallLog();
    }
    // The hook is global. Resetting it keeps later tests from writing into Runs().
    void TearDown() override { RecordingHook() = nullptr; }

    CTestRegistrations registrations;
};

} // namespace

TEST_F(PageHelpers, EachRunsItsNameWithTheParametersAsGiven)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    const auto morphology = Image::CreateObject<Image::IMorphologicalFilteringParams>(L"Image.MorphologicalFilteringParams");
    const auto grayMorphology = Image::CreateObject<Image::IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    const auto sigma = Image::CreateObject<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams");
    LObj::CPtr<Image::IImage> result;
    // Params is the exact pointer the recorder must receive, and Logged is the class name the
    // run-by-name log must show. Null parameters are logged as an empty string. Gray morphology
    // and the sigma filter appear twice, with and without parameters.
    const struct {
        std::function<void()> Run;
        const char* Name;
        const LObj::IObject* Params;
        const char* Logged;
    } cases[] = {
        { [&] { Image::ApplyFastBinarizer(result, image.Ptr()); }, "Image.FastBinarizer", nullptr, "" },
        { [&] { Image::ApplyGradientMagnitude(result, image.Ptr()); }, "Image.GradientMagnitudeCalculator", nullptr, "" },
        { [&] { Image::ApplyMorphologicalFilter(result, image.Ptr(), morphology.Ptr()); }, "Image.MorphologicalFilter",
            morphology.Ptr(), "Image.MorphologicalFilteringParams" },
        { [&] { Image::ApplyGrayMorphology(result, image.Ptr(), grayMorphology.Ptr()); },
            "Image.GrayMorphologyTransformer", grayMorphology.Ptr(), "Image.GrayMorphologyParams" },
        { [&] { Image::ApplyGrayMorphology(result, image.Ptr(), nullptr); }, "Image.GrayMorphologyTransformer", nullptr,
            "" },
        { [&] { Image::ApplySigmaFilter(result, image.Ptr(), nullptr); }, "Image.SigmaFilter", nullptr, "" },
        { [&] { Image::ApplySigmaFilter(result, image.Ptr(), sigma.Ptr()); }, "Image.SigmaFilter", sigma.Ptr(),
            "Image.SigmaFilterParams" },
        { [&] { Image::ApplyFastHough(result, image.Ptr()); }, "Image.FastHoughTransformerTransformer", nullptr, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All three places are reset per case, so exactly one entry in each log belongs to this
        // call.
        Runs().clear();
        Gesso::Test::ClearRunByNameLog();
        // Without the release, the pointer check below could pass on the image left by the
        // previous case.
        result.Release();
        c.Run();
        // The recording transformer is expected to hand back its source, so equal pointers show
        // that the helper passed both the image and the result through.
        EXPECT_EQ(result.Ptr(), image.Ptr());
        // An assertion rather than an expectation, because the next lines index the first element.
        ASSERT_EQ(Runs().size(), 1u);
        EXPECT_EQ(Runs()[0].Name, c.Name);
        // Compares addresses: the helper must pass on the caller's own object, not a copy with
        // equal values.
        EXPECT_EQ(Runs()[0].Params, c.Params);
        EXPECT_FALSE(Runs()[0].ChainGiven);
        const auto log = Gesso::Test::GetRunByNameLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Transformer, c.Name);
        EXPECT_EQ(log[0].ParamsClass, c.Logged);
    }
}

TEST_F(PageHelpers, RotateByMinus90AndCheckedCreations)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    LObj::CPtr<Image::IImage> result;
    // This turn goes through the image core and not through a registered name, so the call log is
    // read here instead of Runs(). A 6 x 4 image must come out 4 x 6.
    Image::RotateByMinus90(result, gray.Ptr());
    const CPixels turned = ReadPixels(result.Ptr());
    ASSERT_EQ(turned.Width, 4);
    ASSERT_EQ(turned.Height, 6);
    const std::vector<Gesso::Test::CCallLogEntry> log = Gesso::Test::GetCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Name, "Image.RotationalImageTransformer");
    EXPECT_EQ(log[0].Params, "angle=-90 bg=0x00FFFFFF opt=0,0");
    EXPECT_FALSE(log[0].ChainGiven);
    // A quarter turn moves pixels without changing them.
    std::vector<uint8_t> a = ReadPixels(gray.Ptr()).Data;
    std::vector<uint8_t> b = turned.Data;
    // Sorting drops the positions, so this compares only how often each value occurs among the 24
    // pixels.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    // Both names are registered in SetUp, so the name is known and the refusal comes from asking
    // for an interface the created object does not have.
    EXPECT_INTERNAL_ERROR(Image::CreateObject<Image::IMorphologicalFilteringParams>(L"Image.GrayMorphologyParams"),
        "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::CreateObject<Image::IGrayMorphologyParams>(L"Image.MorphologicalFilteringParams"),
        "errors", 140);
}
