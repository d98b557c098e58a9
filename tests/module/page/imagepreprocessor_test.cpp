// The image preprocessor through the loader: every mode on each colority, with and without the photo mark, against
// the same steps run by hand (the run-by-name log and the pixels); the one identity converter; the photo test; the
// failures; the parameters' defaults, sharing, archive and bad archives; the result sizes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "iimagepreprocessorparams.h"
#include "support/stubimage.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

typedef Image::IImagePreprocessorParams IParams;

// The base class gets both names, so the tests can use the fixture's params next to transformer.
// Tests that need an object untouched by earlier cases create their own IParams instead.
class ImagePreprocessor : public CTransformerTest<IParams> {
protected:
    ImagePreprocessor() : CTransformerTest(L"Image.ImagePreprocessor", L"Image.ImagePreprocessorParams") {}
};

// Tells by creating an object and testing it for null, so the helper depends on DoCreateObject
// answering null for an unknown name. The every-mode test uses it to predict at which step a chain
// has to stop.
bool IsRegistered(const char* name)
{
    return !LObj::DoCreateObject(LObj::CUnicodeString::FromUtf8(name)).IsNull();
}

// Null stands for two cases here: the class is not registered, or its object does not implement T.
// dynamic_cast on a null pointer gives null, so the first case needs no test of its own.
template <class T> LObj::CPtr<T> CreateIfRegistered(const wchar_t* name)
{
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    return LObj::CPtr<T>(dynamic_cast<T*>(object.Ptr()));
}

// A parameter object holding a changed object for every step whose class is registered.
void FillParams(IParams* params, int mode)
{
    params->SetMode(mode);
    const auto rotation = Create<Image::IImageRotationParams>(L"Image.RotationParams");
    // A quarter turn swaps the sides, which makes the rotation visible in sizes:
    // ResultSizeInEveryMode expects 30 x 40 from 40 x 30 in mode 1.
    rotation->SetAngle(LObj::rational(90));
    params->SetRotationParams(rotation.Ptr());
    const auto stretch = Create<Image::IStretchParams>(L"Image.StretchParams");
    // Halves both sides, so mode 2 turns 40 x 30 into 20 x 15. The archive test also reads this
    // 0.5 back.
    stretch->SetScale(0.5);
    params->SetStretchParams(stretch.Ptr());
    const auto gauss = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    gauss->SetSigma(1.5);
    params->SetGaussSmoothingParams(gauss.Ptr());
    const auto noise = Create<Image::IAdditiveGaussNoiseParams>(L"Image.IAdditiveGaussNoiseParams");
    // The additive noise test measures this deviation and the mean below in the result, so its
    // expected 12.0 and 1.0 must change together with them.
    noise->SetSigma(12.0);
    noise->SetMean(1.0);
    params->SetAdditiveNoiseParams(noise.Ptr());
    const auto unsharp = Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    unsharp->SetAmount(2.0);
    params->SetUnsharpMaskParams(unsharp.Ptr());
    params->SetSigmaFilterParams(Create<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams").Ptr());
    params->SetAutoLevelsParams(
        Create<Image::IAutoLevelsTransformerParams>(L"Image.AutoLevelsTransformerParamsClass").Ptr());
    // An unregistered class leaves a null here, as in the three setters at the end. The expected
    // log then has an empty parameter class for that step instead of its name.
    params->SetEdgeNoiseParams(
        CreateIfRegistered<Image::IMorphologicalEdgeNoiseParams>(L"Image.MorphologicalEdgeNoiseParams").Ptr());
    params->SetLocalContrastParams(CreateIfRegistered<Image::ILocalContrastParams>(L"Image.LocalContrastParams").Ptr());
    params->SetShadowsHighlightsParams(
        CreateIfRegistered<Image::IShadowsHighlightsParams>(L"Image.ShadowsHighlightsParams").Ptr());
    params->SetMultiscaleLocalContrastParams(
        CreateIfRegistered<Image::IMultiscaleLocalContrastParams>(L"Image.MultiscaleLocalContrastParams").Ptr());
}

// The chains as written out: per mode, the bitonal steps and the gray/RGB steps.
const std::vector<std::vector<std::string>> BitonalChains = { {}, { "rotation" }, { "stretch" }, { "gauss" },
    { "noise" }, { "edge" }, { "gauss", "noise" }, { "edge" }, { "rotation", "stretch", "edge" }, {}, {}, {}, {}, {},
    {}, {}, {}, {} };
// The index is the mode, so both tables need an entry for each of the modes 0 to 17, also where
// nothing runs. They differ in more than the empty entries: mode 7 is edge on bitonal images but
// noise here, and mode 8 starts with gauss and ends with noise here, where the bitonal chain ends
// with edge.
const std::vector<std::vector<std::string>> ToneChains = { {}, { "rotation" }, { "stretch" }, { "gauss" }, { "noise" },
    { "edge" }, { "gauss", "noise" }, { "noise" }, { "gauss", "rotation", "stretch", "noise" }, { "local" },
    { "shadows" }, { "levels" }, { "multiscale" }, { "shadows", "multiscale" }, { "sigma" }, { "sigma", "multiscale" },
    { "sigma", "shadows" }, { "unsharp" } };

// Ties a step word of the chain tables to the two names that its run leaves in the run-by-name
// log. Rows are found by their word, so their order has no meaning.
struct CStepName {
    const char* Step;
    const char* Transformer; // "" for the noise step, which runs nothing by name
    // Expected in the log when the step's parameter object is present; for a null object the log
    // has an empty string.
    const char* ParamsClass;
};
const CStepName StepNames[] = {
    { "rotation", "Image.RotationalImageTransformer", "Image.RotationParams" },
    { "stretch", "Image.StretchTransformer", "Image.StretchParams" },
    { "gauss", "Image.GaussSmoothingTransformer", "Image.GaussSmoothingParams" },
    { "noise", "", "" },
    { "edge", "Image.MorphologicalEdgeNoiseClass", "Image.MorphologicalEdgeNoiseParams" },
    { "local", "Image.LocalContrastTransformer", "Image.LocalContrastParams" },
    { "shadows", "Image.ShadowsHighlightsTransformer", "Image.ShadowsHighlightsParams" },
    { "levels", "Image.AutoLevelsTransformer", "Image.AutoLevelsTransformerParamsClass" },
    { "multiscale", "Image.MultiscaleLocalContrastTransformer", "Image.MultiscaleLocalContrastParams" },
    { "sigma", "Image.SigmaFilter", "Image.SigmaFilterParams" },
    { "unsharp", "Image.UnsharpMaskFilter", "Image.UnsharpMaskParams" },
};

// Returns a reference into the static table, so callers may keep it. An unknown word throws, which
// makes a misspelt entry in a chain table fail the test instead of being passed over.
const CStepName& NameOf(const std::string& step)
{
    for (const CStepName& name : StepNames) {
        if (step == name.Step) {
            return name;
        }
    }
    throw std::runtime_error("no step " + step);
}

// Whatever matches no comparison gets the unsharp mask's object, so "noise" must not be passed in.
// Both callers sort that step out beforehand and look the word up with NameOf, which throws for an
// unknown one.
LObj::CPtr<LObj::IObject> StepParams(const IParams* params, const std::string& step)
{
    if (step == "rotation") return LObj::CPtr<LObj::IObject>(params->GetRotationParams().Ptr());
    if (step == "stretch") return LObj::CPtr<LObj::IObject>(params->GetStretchParams().Ptr());
    if (step == "gauss") return LObj::CPtr<LObj::IObject>(params->GetGaussSmoothingParams().Ptr());
    if (step == "edge") return LObj::CPtr<LObj::IObject>(params->GetEdgeNoiseParams().Ptr());
    if (step == "local") return LObj::CPtr<LObj::IObject>(params->GetLocalContrastParams().Ptr());
    if (step == "shadows") return LObj::CPtr<LObj::IObject>(params->GetShadowsHighlightsParams().Ptr());
    if (step == "levels") return LObj::CPtr<LObj::IObject>(params->GetAutoLevelsParams().Ptr());
    if (step == "multiscale") return LObj::CPtr<LObj::IObject>(params->GetMultiscaleLocalContrastParams().Ptr());
    if (step == "sigma") return LObj::CPtr<LObj::IObject>(params->GetSigmaFilterParams().Ptr());
    return LObj::CPtr<LObj::IObject>(params->GetUnsharpMaskParams().Ptr());
}

// Joins each entry into "transformer class", the form the expected logs are built in. A run with
// null parameters keeps the trailing blank, as in "Image.SigmaFilter ", and comparisons have to
// include it.
std::vector<std::string> LogText(const std::vector<Gesso::Test::CRunByNameEntry>& log)
{
    std::vector<std::string> text;
    for (const auto& entry : log) {
        text.push_back(entry.Transformer + " " + entry.ParamsClass);
    }
    return text;
}

// Puts the entry under the key isPhoto. The entry comes as a plain object and is cast here; an
// object of another kind would reach the editor as null.
LObj::CPtr<Image::IImage> Marked(const Image::IImage* image, const LObj::IObject* entry)
{
    return Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
        ->SetMetadataEntry(image, L"isPhoto", dynamic_cast<const Image::IMetadataEntry*>(entry));
}

// Creates a new transformer for each call, so no parameters kept from an earlier run can play a
// part. The fixture's transformer does keep them between calls, which the result size tests rely
// on.
LObj::CPtr<Image::IImage> RunPreprocessor(const Image::IImage* image, const LObj::IObject* params,
    Image::ICompoundCoordinatesConverter* chain = nullptr)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(L"Image.ImagePreprocessor")->Transform(result, image, params, chain);
    return result;
}

// The steps by hand; the noise step is the preprocessor's mode 4 alone, which its own test pins down.
LObj::CPtr<Image::IImage> RunByHand(const Image::IImage* image, const IParams* params,
    const std::vector<std::string>& steps)
{
    // The smart pointer takes a non-const image, hence the cast. With an empty step list this same
    // pointer is returned, just as the preprocessor hands back its input.
    LObj::CPtr<Image::IImage> current(const_cast<Image::IImage*>(image));
    for (const std::string& step : steps) {
        LObj::CPtr<Image::IImage> next;
        if (step == "noise") {
            // Has just the mode and the noise object set; the other step objects stay null. A
            // photo-marked input would therefore fail at the sigma filter, besides being cleaned
            // twice.
            const auto alone = Create<IParams>(L"Image.ImagePreprocessorParams");
            alone->SetMode(4);
            alone->SetAdditiveNoiseParams(params->GetAdditiveNoiseParams().Ptr());
            // Without the photo mark, which would run the photo clean-up, done at the chain's start, once more.
            const auto unmarked = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
                                      ->RemoveMetadataEntry(current.Ptr(), L"isPhoto");
            next = RunPreprocessor(unmarked.Ptr(), alone.Ptr());
        } else {
            // Through the image core's algorithm object, as a run by name goes, so that the log shows it.
            const LObj::CUnicodeString name = LObj::CUnicodeString::FromUtf8(NameOf(step).Transformer);
            const auto algorithm = Create<Image::IAlgorithm>(L"Image.AlgorithmClass");
            algorithm->SetTransformerName(name);
            algorithm->SetParams(StepParams(params, step).Ptr());
            // The parameters are taken back from the algorithm object and not from StepParams
            // directly, so the run passes through it. No converter chain is given, as the
            // preprocessor gives none to its steps either.
            Create<Image::IImageTransformer>(name.Ptr())->Transform(next, current.Ptr(), algorithm->GetParams().Ptr(),
                nullptr);
        }
        // Each step reads the previous step's result, so the order of the list is the order of
        // processing.
        current = next;
    }
    return current;
}

// The chain's runs by name, in order, with the steps' own runs in between.
void ExpectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& chain)
{
    // Looks for the chain as a subsequence: every search starts behind the previous match, so a
    // repeated step needs an entry of its own. For a photo in mode 14 the tone chain is sigma,
    // shadows, sigma, and the second sigma is accepted only if it is logged after shadows.
    auto at = log.begin();
    for (const std::string& entry : chain) {
        at = std::find(at, log.end(), entry);
        // Leaves the helper before the iterator is moved past the end. The return ends this
        // function alone; the calling test goes on with its next check.
        ASSERT_NE(at, log.end()) << entry;
        ++at;
    }
}

} // namespace

// Runs 18 modes x 3 colorities x 2 photo states, 108 cases. Each case first derives the steps and
// the log they should leave, then compares the preprocessor with RunByHand in both log and pixels.
// A case that meets an unregistered class is checked up to that class and counted as pending.
TEST_F(ImagePreprocessor, EveryModeOnEveryColorityAsTheSameStepsByHand)
{
    std::vector<std::string> pending;
    for (int mode = 0; mode < 18; ++mode) {
        for (const int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            for (const bool photo : { false, true }) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " colority " + std::to_string(colority)
                    + (photo ? " photo" : ""));
                // The seed leaves out the photo state, so the marked and the unmarked case of a
                // mode and colority start from equal pixels. 40 x 24 gives 960 pixels, the even
                // count that the noise comparison below needs.
                const auto source = MakeRandomImage(colority, 40, 24, unsigned(mode * 7 + colority));
                const auto image = photo ? Marked(source.Ptr(), MakeInt64Entry(1).Ptr()) : source;
                const auto p = Create<IParams>(L"Image.ImagePreprocessorParams");
                FillParams(p.Ptr(), mode);
                // The photo clean-up comes ahead of the mode's own chain, whatever the mode and
                // colority. Mode 0 on a marked image is thus sigma and shadows, not an empty
                // chain.
                std::vector<std::string> steps = photo ? std::vector<std::string>{ "sigma", "shadows" }
                                                       : std::vector<std::string>{};
                const auto& chain = colority == Image::C_BW ? BitonalChains[mode] : ToneChains[mode];
                steps.insert(steps.end(), chain.begin(), chain.end());
                std::vector<std::string> expectedLog;
                std::string missing;
                for (const std::string& step : steps) {
                    const CStepName& name = NameOf(step);
                    // The noise step leaves no run by name to expect. It has to be skipped before
                    // StepParams is asked, which has no answer for it.
                    if (*name.Transformer == '\0') {
                        continue;
                    }
                    // Added before the registration test, because a run of an unregistered class
                    // is logged too before it fails. The pending step therefore ends the expected
                    // log.
                    expectedLog.push_back(std::string(name.Transformer) + " "
                        + (StepParams(p.Ptr(), step).IsNull() ? "" : name.ParamsClass));
                    if (!IsRegistered(name.Transformer)) {
                        missing = name.Transformer;
                        // Later steps are not reached once one has failed, so they must not be
                        // expected.
                        break;
                    }
                }
                Gesso::Test::ClearRunByNameLog();
                if (!missing.empty()) {
                    // The chain runs up to the step whose class is still pending, which fails by name.
                    EXPECT_ANY_THROW(RunPreprocessor(image.Ptr(), p.Ptr()));
                    // The steps' own runs by name come in between the chain's; the pending one is the last.
                    const std::vector<std::string> log = LogText(Gesso::Test::GetRunByNameLog());
                    ExpectInOrder(log, expectedLog);
                    EXPECT_EQ(log.back(), expectedLog.back());
                    pending.push_back(missing);
                    continue;
                }
                const auto result = RunPreprocessor(image.Ptr(), p.Ptr());
                // Copied before any pixel of the result is read, and the log by hand is compared
                // below before its pixels are read as well. Runs started by fetching the final
                // result thus enter neither log.
                const std::vector<std::string> log = LogText(Gesso::Test::GetRunByNameLog());
                const CPixels pixels = ReadPixels(result.Ptr());
                Gesso::Test::ClearRunByNameLog();
                const auto byHand = RunByHand(image.Ptr(), p.Ptr(), steps);
                EXPECT_EQ(log, LogText(Gesso::Test::GetRunByNameLog()));
                ExpectInOrder(log, expectedLog);
                // Each noise road after one of the same size: the Gaussian generator's kept second value is
                // then the same at both starts (even pixel counts).
                ReadPixels(RunByHand(image.Ptr(), p.Ptr(), steps).Ptr());
                const CPixels first = ReadPixels(RunPreprocessor(image.Ptr(), p.Ptr()).Ptr());
                EXPECT_SAME_PIXELS(ReadPixels(RunByHand(image.Ptr(), p.Ptr(), steps).Ptr()), first);
                // The pixels of the first run are compared only without noise: that run started
                // from whatever value the generator had kept from earlier work, so a noisy result
                // may rightly differ.
                if (std::find(steps.begin(), steps.end(), "noise") == steps.end()) {
                    EXPECT_SAME_PIXELS(first, pixels);
                }
                if (steps.empty()) {
                    // With nothing to do the image itself must come back, not an equal copy, so
                    // the pointers are compared.
                    EXPECT_EQ(result.Ptr(), image.Ptr());
                }
            }
        }
    }
    // Pending cases are reported but do not fail the test; their logs up to the unregistered class
    // were checked above.
    if (!pending.empty()) {
        std::printf("[ pending  ] %zu cases stop at a class not yet registered, e.g. %s\n", pending.size(),
            pending.front().c_str());
    }
}

// Compares pointers, so an equal copy would fail. Mode 4 needs this test because its bitonal chain
// does name a noise step: the every-mode test checks the pointer only for empty step lists and
// passes over it.
TEST_F(ImagePreprocessor, BitonalImagesComeBackAsTheyAreInModesFourAndNineOn)
{
    const auto image = MakeRandomImage(Image::C_BW, 37, 19, 5);
    for (const int mode : { 4, 9, 10, 11, 12, 13, 14, 15, 16, 17 }) {
        SCOPED_TRACE(mode);
        FillParams(params.Ptr(), mode);
        EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
    }
}

TEST_F(ImagePreprocessor, AdditiveNoiseRepeatsFromItsSeedAndKeepsTheImageInfo)
{
    for (const int colority : { Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        const auto image = MakeRandomImage(colority, 300, 40, 9);
        FillParams(params.Ptr(), 4);
        ReadPixels(Run(image.Ptr()).Ptr()); // the generator's kept value as at the next runs
        // Kept as an image, not just as pixels, since its image info and colority are checked at
        // the end.
        const auto first = Run(image.Ptr());
        const CPixels noisy = ReadPixels(first.Ptr());
        EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), noisy);
        const CPixels clean = ReadPixels(image.Ptr());
        double sum = 0, squares = 0;
        int n = 0;
        // Steps over whole pixels and looks at the first channel alone. In RGB the three channels
        // share one draw, so counting them separately would add no independent samples.
        for (size_t i = 0; i < clean.Data.size(); i += noisy.Channels()) {
            // Values from 40 to 215 lie at least 40 from either end. With mean 1 and deviation 12
            // the nearer limit is 39 / 12 = 3.25 deviations away, so cut-off noise hardly bends
            // the statistics.
            if (clean.Data[i] < 40 || clean.Data[i] > 215) {
                continue; // away from the clamp
            }
            const double d = double(noisy.Data[i]) - clean.Data[i];
            sum += d;
            squares += d * d;
            ++n;
        }
        // Keeps the divisions below meaningful. At 1000 samples the standard error of the mean is
        // about 12 / sqrt(1000) = 0.38, inside the tolerance of 0.6.
        ASSERT_GT(n, 1000);
        // An RGB pixel's channels each take a third of its draw.
        const double share = colority == Image::C_RGB ? 1.0 / 3 : 1.0;
        const double mean = sum / n;
        EXPECT_NEAR(mean, 1.0 * share, 0.6);
        // The deviation comes from the mean of the squares less the square of the mean. Gray has
        // to give 12 within 1, RGB a third of both: 4 within about 0.33.
        EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 12.0 * share, 1.0 * share);
        EXPECT_EQ(first->GetImageInfo()->GetWidth(), 300);
        EXPECT_EQ(first->GetColority(), colority);
    }
}

TEST_F(ImagePreprocessor, LazyChainsAreStripInvariant)
{
    // The noise step draws in fetch order by design; the other steps' results are those of their transformers.
    for (const int mode : { 0, 2, 3, 14, 17 }) {
        // Bitonal images run through an empty chain in modes 0, 14 and 17, so there the check
        // covers the image handed back unchanged.
        for (const int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " colority " + std::to_string(colority));
            FillParams(params.Ptr(), mode);
            ExpectStripInvariant(MakeRandomImage(colority, 61, 29, 3).Ptr(), Runner());
        }
    }
}

TEST_F(ImagePreprocessor, OneIdentityConverterOfTheSourceSizeInEveryModeAndNoStepGetsTheChain)
{
    for (int mode = 0; mode < 18; ++mode) {
        for (const int colority : { Image::C_BW, Image::C_Gray }) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " colority " + std::to_string(colority));
            const auto image = MakeRandomImage(colority, 40, 30, 1);
            FillParams(params.Ptr(), mode);
            const auto chain = MakeChain();
            const auto expected = MakeChain();
            // Made from the source size in every mode, even in modes 1, 2 and 8, whose steps
            // rotate or scale. The converter does not describe the change of geometry.
            LObj::CPtr<Image::ICoordinatesConverter> identity = ConvertersCreator()->CreateIdentity(CSize(40, 30));
            expected->Append(identity.Ptr());
            // Cleared after FillParams and the converters are set up, so that the loop below
            // judges the calls of this run.
            Gesso::Test::ClearCallLog();
            try {
                Run(image.Ptr(), chain.Ptr());
            } catch (const std::exception&) {
                // a step whose class is still pending; the converter went in first
            }
            EXPECT_EQ(DescribeSteps(chain.Ptr()), DescribeSteps(expected.Ptr()));
            for (const auto& call : Gesso::Test::GetCallLog()) {
                EXPECT_FALSE(call.ChainGiven) << call.Name;
            }
        }
    }
}

// An entry marks a photo when it holds a nonzero integer that fits 32 bits. So -1 and -2147483648
// count, while 2147483648, one past the upper limit, is treated like no mark at all. An empty
// entry and the string "1" do not count either.
TEST_F(ImagePreprocessor, PhotoMarkTable)
{
    struct CCase {
        const char* What;
        LObj::CPtr<Image::IMetadataEntry> Entry; // null: no entry
        bool Photo;
    };
    const auto empty = Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
    const CCase cases[] = {
        { "missing", nullptr, false },
        { "empty", empty, false },
        { "a string", MakeStringEntry(L"1"), false },
        { "0", MakeInt64Entry(0), false },
        { "-1", MakeInt64Entry(-1), true },
        { "2^31-1", MakeInt64Entry(INT32_MAX), true },
        { "2^31", MakeInt64Entry(int64_t(INT32_MAX) + 1), false },
        { "-2^31", MakeInt64Entry(INT32_MIN), true },
        { "-2^31-1", MakeInt64Entry(int64_t(INT32_MIN) - 1), false },
    };
    const auto source = MakeRandomImage(Image::C_Gray, 20, 10, 2);
    // Sets mode 0, so that the photo steps are the whole chain, and creates the sigma and shadows
    // objects. Without these the log would show empty parameter classes and the comparisons below
    // would fail for real photos too.
    params->SetDefaults();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        const auto image = c.Entry.IsNull() ? source : Marked(source.Ptr(), c.Entry.Ptr());
        Gesso::Test::ClearRunByNameLog();
        try {
            Run(image.Ptr());
        } catch (const std::exception&) {
            // shadows/highlights still pending
        }
        const auto log = LogText(Gesso::Test::GetRunByNameLog());
        // Both comparisons test the length first, since an image that is no photo leaves an empty
        // log in mode 0. A shadows step that fails as unregistered is still found at index 1,
        // because the log entry is made before the failure.
        EXPECT_EQ(!log.empty() && log.front() == "Image.SigmaFilter Image.SigmaFilterParams", c.Photo);
        EXPECT_EQ(log.size() >= 2 && log[1] == "Image.ShadowsHighlightsTransformer Image.ShadowsHighlightsParams",
            c.Photo);
    }
}

// Unlike after SetDefaults, a new parameter object holds null for the sigma filter, and the
// preprocessor passes this on without a check. The failure ends the chain, so the log has one
// entry, with an empty class after the blank, and shadows is not reached.
TEST_F(ImagePreprocessor, AFreshObjectHandsNullParametersToThePhotoSteps)
{
    const auto image = Marked(MakeRandomImage(Image::C_Gray, 20, 10, 2).Ptr(), MakeInt64Entry(1).Ptr());
    Gesso::Test::ClearRunByNameLog();
    EXPECT_ANY_THROW(Run(image.Ptr())); // the sigma filter refuses a missing parameter object
    EXPECT_EQ(LogText(Gesso::Test::GetRunByNameLog()), std::vector<std::string>{ "Image.SigmaFilter " });
}

TEST_F(ImagePreprocessor, Failures)
{
    const auto gray = MakeRandomImage(Image::C_Gray, 20, 10, 2);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "imagepreprocessor", 233);
    LObj::CPtr<Image::IImage> result;
    // Calls the transformer directly to choose the parameter argument. A null object and one of
    // the wrong class, two lines on, are separate errors with different numbers.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "imagepreprocessor", 234);
    const auto other = Create<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "imagepreprocessor", 241);
    // 18 is the first value past the last chain, and negative values are refused in the same way.
    // The setter takes them all; the range is checked at the transform.
    for (const int mode : { 18, 19, -1, INT32_MIN, INT32_MAX }) {
        SCOPED_TRACE(mode);
        params->SetMode(mode);
        EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "imagepreprocessor", 256);
    }
    // The two modes whose chains contain stretch, in both tables. A missing stretch object is
    // caught by the preprocessor itself, so the error bears its name, while a missing gauss object
    // goes on to its transformer.
    for (const int mode : { 2, 8 }) {
        for (const int colority : { Image::C_BW, Image::C_Gray }) {
            const auto p = Create<IParams>(L"Image.ImagePreprocessorParams");
            FillParams(p.Ptr(), mode);
            p->SetStretchParams(nullptr);
            EXPECT_INTERNAL_ERROR(RunPreprocessor(MakeRandomImage(colority, 20, 10, 2).Ptr(), p.Ptr()),
                "imagepreprocessor", 342);
        }
    }
    // Noise is the step that the preprocessor carries out without a named transformer, so its
    // refusal of this image class is reported under the preprocessor's own name.
    FillParams(params.Ptr(), 4);
    const LObj::CPtr<Image::IImage> odd = new CStubImage(gray.Ptr());
    EXPECT_INTERNAL_ERROR(Run(odd.Ptr()), "imagepreprocessor", 398);
}

// Shows what the transformer keeps. A transform stores its parameter object before the steps run,
// and GetResultSize with null parameters answers from the stored object, so a failed transform
// replaces it as well.
TEST_F(ImagePreprocessor, AFailingStepPassesThroughWithTheKeptParametersReplaced)
{
    const auto gray = MakeRandomImage(Image::C_Gray, 20, 10, 2);
    FillParams(params.Ptr(), 3);
    Run(gray.Ptr());
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(20, 10), nullptr, size));
    const auto failing = Create<IParams>(L"Image.ImagePreprocessorParams");
    failing->SetMode(2); // no stretch object
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), failing.Ptr(), nullptr), "imagepreprocessor", 342);
    // Changed after the failed transform and without another one. The size request then fails on
    // mode 18, which shows that the transformer holds this very object, neither a copy nor the
    // earlier one with mode 3.
    failing->SetMode(18);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(20, 10), nullptr, size), "imagepreprocessor", 295);
    // A null sub-object goes to its transformer, which decides.
    failing->SetMode(3);
    EXPECT_ANY_THROW(transformer->Transform(result, gray.Ptr(), failing.Ptr(), nullptr));
}

TEST_F(ImagePreprocessor, ResultSizeInEveryMode)
{
    CSize size(-1, -1);
    // No transform has run on this transformer yet, so nothing is kept. Parameters passed to
    // GetResultSize do not stand in for that, and the call fails.
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(40, 30), params.Ptr(), size), "imagepreprocessor", 290);
    const auto image = MakeRandomImage(Image::C_Gray, 40, 30, 1);
    for (int mode = 0; mode < 18; ++mode) {
        SCOPED_TRACE(mode);
        FillParams(params.Ptr(), mode);
        try {
            // Needed for its side effect of storing the parameters. A step that is not registered
            // may throw, but they are stored by then and the size can still be asked.
            Run(image.Ptr());
        } catch (const std::exception&) {
        }
        // Impossible values, so that the mode 8 branch can tell that a refused answer leaves the
        // size untouched.
        size = CSize(-1, -1);
        const bool answered = transformer->GetResultSize(CSize(40, 30), nullptr, size);
        if (mode == 8) {
            EXPECT_FALSE(answered);
            EXPECT_EQ(size.Width, -1);
            continue;
        }
        EXPECT_TRUE(answered);
        const CSize expected = mode == 1 ? CSize(30, 40) : mode == 2 ? CSize(20, 15) : CSize(40, 30);
        EXPECT_EQ(size.Width, expected.Width);
        EXPECT_EQ(size.Height, expected.Height);
    }
}

TEST_F(ImagePreprocessor, DefaultsSharingAndResetting)
{
    EXPECT_EQ(params->GetMode(), 0);
    EXPECT_TRUE(params->GetSigmaFilterParams().IsNull());
    EXPECT_TRUE(params->GetShadowsHighlightsParams().IsNull());
    // Puts an object into the steps that SetDefaults must replace and into the unsharp mask, which
    // it must leave alone.
    FillParams(params.Ptr(), 7);
    const auto unsharp = params->GetUnsharpMaskParams();
    // Holding the old object keeps its address in use, so a different pointer after SetDefaults
    // proves that a new object was made.
    const auto sigma = params->GetSigmaFilterParams();
    params->SetDefaults();
    EXPECT_EQ(params->GetMode(), 0);
    EXPECT_NE(params->GetSigmaFilterParams().Ptr(), sigma.Ptr());
    EXPECT_FALSE(params->GetShadowsHighlightsParams().IsNull());
    EXPECT_EQ(params->GetUnsharpMaskParams().Ptr(), unsharp.Ptr());
    EXPECT_EQ(params->GetSigmaFilterParams()->GetRadius(), 25);
    // A getter shares the held object; setting it again keeps it alive.
    params->GetUnsharpMaskParams()->SetAmount(7.0);
    EXPECT_EQ(unsharp->GetAmount(), 7.0);
    Image::IUnsharpMaskParams* raw = unsharp.Ptr();
    // Sets the object that is already held, once by raw pointer and once through the getter's
    // temporary. The amount of 7.0 must survive both.
    params->SetUnsharpMaskParams(raw);
    params->SetUnsharpMaskParams(params->GetUnsharpMaskParams().Ptr());
    EXPECT_EQ(params->GetUnsharpMaskParams()->GetAmount(), 7.0);
    params->SetUnsharpMaskParams(nullptr);
    EXPECT_TRUE(params->GetUnsharpMaskParams().IsNull());
}

TEST_F(ImagePreprocessor, ArchiveRoundTripAndBadArchives)
{
    FillParams(params.Ptr(), 11);
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_FALSE(loaded.IsNull());
    // Compares the stored forms, which covers all the step objects at once; the checks below add a
    // few values read through the getters.
    EXPECT_EQ(StoreObject(loaded.Ptr()), StoreObject(params.Ptr()));
    EXPECT_EQ(loaded->GetMode(), 11);
    EXPECT_EQ(loaded->GetUnsharpMaskParams()->GetAmount(), 2.0);
    EXPECT_EQ(loaded->GetStretchParams()->GetScale(), 0.5);

    // A mode beyond the chains loads and fails at the next transform.
    const auto wide = Create<IParams>(L"Image.ImagePreprocessorParams");
    wide->SetMode(18);
    const auto stored18 = RoundTrip(wide.Ptr());
    EXPECT_EQ(stored18->GetMode(), 18);
    EXPECT_INTERNAL_ERROR(RunPreprocessor(MakeRandomImage(Image::C_Gray, 8, 8, 1).Ptr(), stored18.Ptr()),
        "imagepreprocessor", 256);

    // An unsharp-mask object where the sigma filter's belongs: the archive is refused, the fields before it
    // loaded, that field empty. Null objects are stored as one zero byte.
    const auto bad = Create<IParams>(L"Image.ImagePreprocessorParams");
    bad->SetMode(5);
    // A filled field ahead of the sigma filter's. Finding it in the target later proves that
    // loading got past it before the refusal.
    bad->SetStretchParams(Create<Image::IStretchParams>(L"Image.StretchParams").Ptr());
    bad->SetUnsharpMaskParams(Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams").Ptr());
    const auto noStretch = Create<IParams>(L"Image.ImagePreprocessorParams");
    noStretch->SetMode(5);
    noStretch->SetUnsharpMaskParams(Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams").Ptr());
    // A new object holds 11 null step objects of one byte each, so what remains is the part before
    // them, the mode included.
    const size_t header = SerializeBytes(Create<IParams>(L"Image.ImagePreprocessorParams").Ptr()).size() - 11;
    // With the unsharp object set, 10 nulls are left. Taking them and the header away gives the
    // length of the stored unsharp object.
    const size_t unsharpBytes = SerializeBytes(noStretch.Ptr()).size() - header - 10;
    const std::vector<uint8_t> good = SerializeBytes(bad.Ptr());
    // Counts back from the end, which works because the unsharp object is the last field. The
    // stretch object further up makes the archive longer but does not matter here.
    const size_t unsharpAt = good.size() - unsharpBytes;
    // Move the unsharp object one place up, over the sigma filter's null, and end with a null.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + unsharpAt - 1);
    // With P for the bytes before the sigma filter's null and U for the unsharp object, the
    // archive P 0 U becomes P U 0. Its length and its number of fields stay the same, so the class
    // of the object is the one thing wrong.
    bytes.insert(bytes.end(), good.begin() + unsharpAt, good.end());
    bytes.push_back(0);
    // Confirms the layout assumed above: the byte in front of the unsharp object has to be the
    // sigma filter's null. A new field between the two or behind them calls for new offsets here.
    ASSERT_EQ(good[unsharpAt - 1], 0);
    const auto target = Create<IParams>(L"Image.ImagePreprocessorParams");
    // Starts out filled, so that the null found after the refusal shows that loading cleared the
    // field, not that it was empty from the start.
    target->SetSigmaFilterParams(Create<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams").Ptr());
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), bytes, L"bad.archive"), L"ERR_BAD_ARCHIVE", L"bad.archive");
    EXPECT_EQ(target->GetMode(), 5);
    EXPECT_FALSE(target->GetStretchParams().IsNull());
    EXPECT_TRUE(target->GetSigmaFilterParams().IsNull());
}
