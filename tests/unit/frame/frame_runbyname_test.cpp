// Running transformers by name: each helper against recording transformers and parameter objects that
// the test registers under the module's names, and the image core's own transformers through its logs.
#include <gtest/gtest.h>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <gesso/test_hooks.h>
#include "icolorityconversionparams.h"
#include "igausssmoothingparams.h"
#include "iinversionparams.h"
#include "imirrorparams.h"
#include "common/runbyname.h"
#include "support/recordingtransformer.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// What the recording objects saw, in order.
std::vector<std::string>& Events()
{
    // The list is built on first use and shared by all tests in the program, so the fixture clears
    // it before each of its tests.
    static std::vector<std::string> events;
    return events;
}

// Values are written with the stream's default format: a bool becomes 0 or 1 and 2.5 stays 2.5.
// The expected event texts depend on this.
template <class T> std::string Text(const T& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

int liveParams = 0;

// Counts the parameter objects that are alive. A helper that keeps or leaks a reference leaves the
// counter above zero, which the tests look for after each run.
class CRecordingParamsBase : public virtual LObj::IObject {
public:
    CRecordingParamsBase() { ++liveParams; }
    ~CRecordingParamsBase() override { --liveParams; }
};

// Setters leave an event and getters do not, so the log shows which values a helper sets and in
// what order, however often they are read back.
class CRecordingColorityParams : public Image::IColorityConversionParams, public CRecordingParamsBase {
public:
    bool GetInvertedGray() const override { return inverted; }
    void SetInvertedGray(bool value) override { inverted = value; Events().push_back("SetInvertedGray(" + Text(value) + ")"); }
    uint8_t GetThreshold() const override { return threshold; }
    // The cast to int is needed because a stream writes a uint8_t as a character; 200 has to
    // appear as digits.
    void SetThreshold(uint8_t value) override { threshold = value; Events().push_back("SetThreshold(" + Text(int(value)) + ")"); }

private:
    bool inverted = false;
    uint8_t threshold = 127;
};

class CRecordingInversionParams : public Image::IInversionParams, public CRecordingParamsBase {
public:
    LObj::CPtr<Image::IRegion> GetRegion() const override { return region; }
    void SetRegion(const Image::IRegion* value) override
    {
        // The interface hands in a const region while the stored pointer is not const, hence the
        // cast. The region itself is not changed, and the reference is held until the parameter
        // object dies.
        region = const_cast<Image::IRegion*>(value);
        // Only the presence of a region is logged, since an address would differ from run to run
        // and could not be compared with a fixed text.
        Events().push_back(std::string("SetRegion(") + (value != nullptr ? "region" : "null") + ")");
    }

private:
    LObj::CPtr<Image::IRegion> region;
};

class CRecordingMirrorParams : public Image::IMirrorParams, public CRecordingParamsBase {
public:
    int GetDirection() const override { return direction; }
    void SetDirection(int value) override { direction = value; Events().push_back("SetDirection(" + Text(value) + ")"); }

private:
    int direction = 0;
};

class CRecordingGaussParams : public Image::IGaussSmoothingParams, public CRecordingParamsBase {
public:
    double GetSigma() const override { return sigma; }
    void SetSigma(double value) override { sigma = value; Events().push_back("SetSigma(" + Text(value) + ")"); }

private:
    double sigma = 0.0;
};

// The names the recording transformers stand behind.
struct ToGrayName { static constexpr const wchar_t* Value = L"Image.ColorityConversionToGrayTransformer"; };
// The names are wrapped in types because a string literal cannot be a template argument, and the
// recording transformers are told apart by template argument.
struct ToRLEName { static constexpr const wchar_t* Value = L"Image.ColorityConversionToRLETransformer"; };
struct InversionName { static constexpr const wchar_t* Value = L"Image.InversionTransformer"; };
struct MirrorName { static constexpr const wchar_t* Value = L"Image.MirrorTransformer"; };
struct BWTransposingName { static constexpr const wchar_t* Value = L"Image.BWImageTransposingTransformer"; };
struct TranspositionName { static constexpr const wchar_t* Value = L"Image.TranspositionImageTransformer"; };
struct GaussName { static constexpr const wchar_t* Value = L"Image.GaussSmoothingTransformer"; };

// Each run is logged with its parameters' class, and fails when asked to.
bool failNextRun = false;

// Installed as the recording hook, this writes one event per run. Parameters are identified by the
// name they are registered under, so a missing object and one without a registered name both read
// as null.
void LogRun(const CRecordedRun& run)
{
    std::string paramsName = "null";
    LObj::CUnicodeString registered;
    if (run.Params != nullptr && LObj::GetRegisteredName(run.Params, registered)) {
        paramsName = registered.ToUtf8();
    }
    Events().push_back("Transform " + run.Name + " params=" + paramsName
        + " converters=" + (run.ChainGiven ? "given" : "none"));
    // The flag is cleared before the error is raised, so exactly one run fails and later ones
    // succeed. The event has been written by then, so a failed run still appears in the log.
    if (failNextRun) {
        failNextRun = false;
        LObj::GenerateInternalError("recordingtransformer", 7);
    }
}

class FrameRunByName : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parameter names are registered along with the transformer names, so that the helpers
        // create the recording classes when they ask for their parameters by name.
        registrations.Add<CRecordingColorityParams>(L"Image.ColorityConversionParams");
        registrations.Add<CRecordingInversionParams>(L"Image.InversionParams");
        registrations.Add<CRecordingMirrorParams>(L"Image.MirrorParams");
        registrations.Add<CRecordingGaussParams>(L"Image.GaussSmoothingParams");
        registrations.AddRecording<ToGrayName>();
        registrations.AddRecording<ToRLEName>();
        registrations.AddRecording<InversionName>();
        registrations.AddRecording<MirrorName>();
        registrations.AddRecording<BWTransposingName>();
        registrations.AddRecording<TranspositionName>();
        registrations.AddRecording<GaussName>();
        RecordingHook() = LogRun;
        // The events and both image core logs outlive a single test, so what earlier tests left is
        // removed before anything is compared.
        Events().clear();
        Gesso::Test::ClearRunByNameLog();
        Gesso::Test::ClearCallLog();
    }
    void TearDown() override
    {
        // Without this, recording transformers used by tests outside the fixture would go on
        // writing events through LogRun.
        RecordingHook() = nullptr;
        // The test body's own variables are gone by now, so a count above zero means that a
        // reference was left behind somewhere.
        EXPECT_EQ(liveParams, 0);
    }

    // A member of the fixture, so it is built anew for each test and still exists while TearDown
    // runs.
    CTestRegistrations registrations;
};

// Joins the image core's own log of runs by name. It is kept apart from the recorded events, so it
// shows that a run took the core's road and not merely that the transformer was reached.
std::string RunLog()
{
    std::string text;
    for (const Gesso::Test::CRunByNameEntry& entry : Gesso::Test::GetRunByNameLog()) {
        text += (text.empty() ? "" : "; ") + entry.Transformer + " with " + (entry.ParamsClass.empty() ? "null" : entry.ParamsClass);
    }
    return text;
}

// Joins the events with "; ", so one string comparison checks contents, order and number at once.
std::string EventLog()
{
    std::string text;
    for (const std::string& event : Events()) {
        text += (text.empty() ? "" : "; ") + event;
    }
    return text;
}

} // namespace

TEST_F(FrameRunByName, EachHelperSetsItsParametersAndRunsItsTransformer)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(4, 3, std::vector<uint8_t>(12, 9));
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(0, 0, 2, 2));
    // The lambdas below capture these plain pointers by reference, so image and chain must stay
    // alive until the last case has run.
    Image::ICompoundCoordinatesConverter* converters = chain.Ptr();
    const Image::IImage* source = image.Ptr();

    const struct {
        const char* Name;
        // Each lambda has a type of its own, and std::function gives them a common one that fits
        // into the table.
        std::function<LObj::CPtr<Image::IImage>()> Run;
        const char* Events;
    } cases[] = {
        { "to gray", [&] { return Image::ApplyColorityConversionToGray(source, converters); },
            "SetInvertedGray(0); Transform Image.ColorityConversionToGrayTransformer "
            "params=Image.ColorityConversionParams converters=given" },
        { "to gray, no chain", [&] { return Image::ApplyColorityConversionToGray(source, nullptr); },
            "SetInvertedGray(0); Transform Image.ColorityConversionToGrayTransformer "
            "params=Image.ColorityConversionParams converters=none" },
        { "to inverted gray", [&] { return Image::ApplyColorityConversionToInvertedGray(source); },
            "SetInvertedGray(1); Transform Image.ColorityConversionToGrayTransformer "
            "params=Image.ColorityConversionParams converters=none" },
        { "to bitonal", [&] { return Image::ApplyColorityConversionToRLE(source, 200); },
            "SetThreshold(200); Transform Image.ColorityConversionToRLETransformer "
            "params=Image.ColorityConversionParams converters=none" },
        { "inversion, region", [&] { return Image::ApplyInversion(source, region.Ptr()); },
            "SetRegion(region); Transform Image.InversionTransformer params=Image.InversionParams converters=none" },
        { "inversion, whole", [&] { return Image::ApplyInversion(source, nullptr); },
            "SetRegion(null); Transform Image.InversionTransformer params=Image.InversionParams converters=none" },
        { "mirror", [&] { return Image::ApplyMirror(source, 1, converters); },
            "SetDirection(1); Transform Image.MirrorTransformer params=Image.MirrorParams converters=given" },
        { "bitonal transposing", [&] { return Image::ApplyBWImageTransposing(source); },
            "Transform Image.BWImageTransposingTransformer params=null converters=none" },
        { "transposition", [&] { return Image::ApplyTransposition(source); },
            "Transform Image.TranspositionImageTransformer params=null converters=none" },
        { "Gaussian", [&] { return Image::ApplyGaussSmoothing(source, 2.5); },
            "SetSigma(2.5); Transform Image.GaussSmoothingTransformer params=Image.GaussSmoothingParams converters=none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing per case lets the expected text hold just the events of this one helper.
        Events().clear();
        const LObj::CPtr<Image::IImage> result = c.Run();
        // The recording transformers give back the source itself, so an equal pointer shows that
        // the helper passes the result on without a copy.
        EXPECT_EQ(result.Ptr(), image.Ptr());
        EXPECT_EQ(EventLog(), c.Events);
        EXPECT_EQ(liveParams, 0); // the parameter object is released after the run
    }
    // Every run went through the image core's algorithm object.
    EXPECT_EQ(Gesso::Test::GetRunByNameLog().size(), sizeof(cases) / sizeof(cases[0]));
    EXPECT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), 0); // the helpers never append themselves
}

// The same result variable goes through all the calls, so each form has to accept an output that
// already holds an image. The logs are compared only at the end and so also fix the order of the
// six runs.
TEST_F(FrameRunByName, OutParameterFormsGiveTheSameRuns)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(2, 2, { 1, 2, 3, 4 });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    Image::ApplyColorityConversionToGray(result, image.Ptr(), chain.Ptr());
    Image::ApplyColorityConversionToRLE(result, image.Ptr(), 5);
    Image::ApplyInversion(result, image.Ptr(), nullptr);
    Image::ApplyGaussSmoothing(result, image.Ptr(), 0.5);
    Image::ApplyMirror(result, image.Ptr(), 0, nullptr);
    // The generic form takes the transformer's name from the caller and creates no parameters, so
    // no setter event comes before this run.
    Image::ApplyTransformer(result, image.Ptr(), L"Image.TranspositionImageTransformer", nullptr, chain.Ptr());
    EXPECT_EQ(result.Ptr(), image.Ptr());
    EXPECT_EQ(EventLog(),
        "SetInvertedGray(0); Transform Image.ColorityConversionToGrayTransformer params=Image.ColorityConversionParams "
        "converters=given; SetThreshold(5); Transform Image.ColorityConversionToRLETransformer "
        "params=Image.ColorityConversionParams converters=none; SetRegion(null); Transform Image.InversionTransformer "
        "params=Image.InversionParams converters=none; SetSigma(0.5); Transform Image.GaussSmoothingTransformer "
        "params=Image.GaussSmoothingParams converters=none; SetDirection(0); Transform Image.MirrorTransformer "
        "params=Image.MirrorParams converters=none; Transform Image.TranspositionImageTransformer params=null "
        "converters=given");
    EXPECT_EQ(RunLog(),
        "Image.ColorityConversionToGrayTransformer with Image.ColorityConversionParams; "
        "Image.ColorityConversionToRLETransformer with Image.ColorityConversionParams; "
        "Image.InversionTransformer with Image.InversionParams; Image.GaussSmoothingTransformer with "
        "Image.GaussSmoothingParams; Image.MirrorTransformer with Image.MirrorParams; "
        "Image.TranspositionImageTransformer with null");
}

TEST_F(FrameRunByName, GenericRoadHandsOnWhatItIsGiven)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(1, 1, { 0 });
    // The factory builds the recording class here, as the fixture registered it under this name.
    // No setter is called on it, so the log begins with the run.
    const LObj::CPtr<LObj::IObject> params = LObj::DoCreateObject(L"Image.MirrorParams");
    const LObj::CPtr<Image::IAlgorithm> algorithm = Image::CreateAlgorithm(L"Image.MirrorTransformer", params.Ptr());
    EXPECT_EQ(algorithm->GetTransformerName(), LObj::CUnicodeString(L"Image.MirrorTransformer"));
    // The algorithm keeps the very object it was given, so later changes to the parameters would
    // be seen by the run.
    EXPECT_EQ(algorithm->GetParams().Ptr(), params.Ptr());
    EXPECT_EQ(Image::ApplyAlgorithm(image.Ptr(), algorithm.Ptr(), nullptr).Ptr(), image.Ptr());
    // Null parameters stay null all the way to the transformer: the generic road does not make a
    // default object in their place.
    EXPECT_EQ(Image::ApplyTransformer(image.Ptr(), L"Image.MirrorTransformer", nullptr, nullptr).Ptr(), image.Ptr());
    EXPECT_EQ(EventLog(),
        "Transform Image.MirrorTransformer params=Image.MirrorParams converters=none; "
        "Transform Image.MirrorTransformer params=null converters=none");
}

TEST_F(FrameRunByName, FailuresPassAndReferencesAreReleased)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(1, 1, { 0 });
    // Taken first, so the comparison after the failures shows whether an error on the way has left
    // a reference to the image behind.
    const int imageReferences = image->RefCount();
    // A name the factory does not know, or one of another interface.
    EXPECT_INTERNAL_ERROR(Image::ApplyTransformer(image.Ptr(), L"Image.NoSuchTransformer", nullptr, nullptr), "errors", 140);
    // This name is known to the factory but belongs to a parameter class. It fails at the same
    // place as an unknown name, so callers cannot tell the two apart by the report.
    EXPECT_INTERNAL_ERROR(Image::ApplyTransformer(image.Ptr(), L"Image.MirrorParams", nullptr, nullptr), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::ApplyAlgorithm(image.Ptr(), nullptr, nullptr), "object", 344);
    // The transformer's own report passes unchanged; the parameter object is released on the way.
    failNextRun = true;
    // The error is raised inside the run, after the helper has created its parameters. It must
    // leave with its own file and line, and the parameters must be freed while it passes through.
    EXPECT_INTERNAL_ERROR(Image::ApplyMirror(image.Ptr(), 0, nullptr), "recordingtransformer", 7);
    EXPECT_EQ(liveParams, 0);
    EXPECT_EQ(image->RefCount(), imageReferences);
    LObj::CPtr<Image::IImage> result;
    // The fourth argument is the background colour. A null one is refused, unlike the null chain
    // after it, which other helpers accept as no chain.
    EXPECT_INTERNAL_ERROR(Image::ApplyRotation(result, image.Ptr(), LObj::rational(90), nullptr, nullptr), "object", 480);
}

TEST_F(FrameRunByName, ImageCoreTransformersGetTheirParametersAndChain)
{
    // The fixture registers no recorders for stretching, rotation or the main binarizer, so the
    // image core's own transformers do the work and real result sizes can be checked.
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(4, 2, { 0, 50, 100, 200, 255, 128, 127, 1 });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const Image::CColor background = Image::CColor::FromBGR(1, 2, 3);

    // A factor of 0.5 turns the width of 4 into 2, and the chain is given so that the step is
    // appended to it.
    LObj::CPtr<Image::IImage> stretched = Image::ApplyStretch(image.Ptr(), 0.5, 0, chain.Ptr());
    LObj::CPtr<Image::IImage> sized;
    Image::ApplyStretchToSize(sized, image.Ptr(), CSize(8, 6), 600, 300, 1, nullptr);
    LObj::CPtr<Image::IImage> rotated;
    // A quarter turn swaps the sides, so the 4 x 2 image becomes 2 wide. The same chain is used as
    // for the stretch.
    Image::ApplyRotation(rotated, image.Ptr(), LObj::rational(-90), &background, chain.Ptr());
    const LObj::CPtr<Image::IImage> binarized = Image::ApplyMainBinarizer(image.Ptr(), nullptr, nullptr);

    EXPECT_EQ(stretched->GetImageInfo()->GetWidth(), 2);
    EXPECT_EQ(sized->GetImageInfo()->GetWidth(), 8);
    EXPECT_EQ(sized->GetImageInfo()->GetHorizontalResolution(), 600);
    EXPECT_EQ(rotated->GetImageInfo()->GetWidth(), 2);
    EXPECT_EQ(binarized->GetColority(), Image::C_BW);
    EXPECT_EQ(RunLog(),
        "Image.StretchTransformer with Image.StretchParams; Image.StretchTransformer with Image.StretchParams; "
        "Image.RotationalImageTransformer with Image.RotationParams; Image.MainBinarizer with null");
    const std::vector<Gesso::Test::CCallLogEntry> calls = Gesso::Test::GetCallLog();
    // This check has to stop the test on failure, because the lines after it index the four
    // entries directly.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].ChainGiven);
    EXPECT_FALSE(calls[1].ChainGiven);
    EXPECT_TRUE(calls[2].ChainGiven);
    EXPECT_FALSE(calls[3].ChainGiven);
    EXPECT_NE(calls[2].Params.find("angle=-90"), std::string::npos) << calls[2].Params;
    // The stretch and the rotation added one step each; the two runs without a chain added none.
    EXPECT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), 2);
}

TEST(FrameDefaultOperations, IdentityForTheSourceSizeWhateverTheParameters)
{
    // An object that has nothing to do with any transformer's parameters shows that the default
    // operations do not look at what they are given.
    const LObj::CPtr<Image::IRegion> unrelated = Image::CreateRegion();
    // Both entries are cast to one pointer type, since the list in braces needs a single element
    // type and nullptr has its own.
    for (const LObj::IObject* params : { static_cast<const LObj::IObject*>(nullptr),
             static_cast<const LObj::IObject*>(unrelated.Ptr()) }) {
        const LObj::CPtr<Image::ICoordinatesConverter> converter =
            Image::DefaultCreateCoordinatesConverter(CSize(100, 50), params);
        EXPECT_EQ(Gesso::Test::DescribeConverter(converter.Ptr()), "identity 100x50");
        // It starts as 1 x 1, a size not among those tried, so a function that returned true
        // without writing the result would be caught.
        CSize result(1, 1);
        for (const CSize& size : { CSize(0, 0), CSize(7, 3), CSize(32511, 1) }) {
            EXPECT_TRUE(Image::DefaultGetResultSize(size, params, result));
            EXPECT_EQ(result, size);
        }
    }
    EXPECT_EQ(Gesso::Test::DescribeConverter(Image::CreateIdentityCoordinatesConverter(CSize(3, 4)).Ptr()), "identity 3x4");
}

TEST(FrameDefaultOperations, AppendConverterAddsTheTransformersOwnStep)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(5, 2, std::vector<uint8_t>(10, 0));
    const LObj::CPtr<Image::IImageTransformer> transformer = new CRecordingTransformer<ToGrayName>();
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // A null chain is allowed and means there is nothing to do. The single step found at the end
    // shows that only the second call added one.
    Image::AppendConverter(nullptr, transformer.Ptr(), image.Ptr(), nullptr);
    Image::AppendConverter(chain.Ptr(), transformer.Ptr(), image.Ptr(), nullptr);
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 5x2" });
}

TEST(FrameResolution, BothResolutionsMustAgree)
{
    const LObj::CPtr<Image::IImageServices> services = Services();
    // One number can stand for the image only if both resolutions are equal. Zero in both counts
    // as agreement, while 300 and 200 are reported and not averaged.
    EXPECT_EQ(Image::GetResolution(services->CreateImageInfo(2, 2, 300, 300, nullptr, nullptr).Ptr()), 300);
    EXPECT_EQ(Image::GetResolution(services->CreateImageInfo(2, 2, 0, 0, nullptr, nullptr).Ptr()), 0);
    EXPECT_INTERNAL_ERROR(Image::GetResolution(services->CreateImageInfo(2, 2, 300, 200, nullptr, nullptr).Ptr()),
        "image.imageinfo", 33);
    EXPECT_INTERNAL_ERROR(Image::GetResolution(nullptr), "object", 480);
}
