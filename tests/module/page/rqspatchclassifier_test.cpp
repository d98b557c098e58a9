// The patch features calculator and the patch classifier through the loader: features against the run-walking
// reference on random images of each colority, the grid, the keep rule as written, the INI loader and its
// failures, bad settings from archives; the classifier's area-weighted choice with constant models, the tie, its
// thresholds, its archives (versions 0 and 1, wrong interfaces) and every precondition.
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "icolorityconversionparams.h"
#include "oracles/patchfeatures_reference.h"
#include "support/patchmodels.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

class PatchClassifier : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

typedef Image::IRQSPatchFeaturesCalculator ICalculator;
typedef Image::IRQSImagePatchClassifier IClassifier;

std::vector<Image::CPatchFeatures> Calculate(const ICalculator* calculator, const Image::IImage* image)
{
    LObj::CArray<Image::CPatchFeatures> patches;
    calculator->CalculateFeatures(image, patches);
    return std::vector<Image::CPatchFeatures>(patches.begin(), patches.end());
}

PatchFeaturesReference::CSettings Reference(const CFeaturesSettings& s)
{
    return { s.MaxStrokeLength, s.PatchSize, s.Offset, s.MinBlackPart, s.BinarizationThreshold };
}

// Runs of random ink, a new value with the given chance in 32768 per pixel; and dark patches in a grid where the
// index has the bit set, so that some patches fail the black-part test.
std::vector<uint8_t> RunnyInk(int width, int height, int change)
{
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < ink.size(); ++i) {
        ink[i] = i > 0 && crt_rand() >= change ? ink[i - 1] : static_cast<uint8_t>(crt_rand() & 0xFF);
    }
    return ink;
}

void ExpectFeatures(const std::vector<Image::CPatchFeatures>& actual, const std::vector<PatchFeaturesReference::CPatch>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t p = 0; p < actual.size(); ++p) {
        const LObj::CRect& r = actual[p].Rect;
        EXPECT_EQ(std::vector<int>({ r.left, r.top, r.right, r.bottom }),
            std::vector<int>({ expected[p].Left, expected[p].Top, expected[p].Right, expected[p].Bottom }));
        ASSERT_EQ(actual[p].Features.Size(), static_cast<int>(expected[p].Features.size()));
        for (int i = 0; i < actual[p].Features.Size(); ++i) {
            EXPECT_EQ(actual[p].Features[i], expected[p].Features[static_cast<size_t>(i)]) << "patch " << p << " feature " << i;
        }
    }
}

// A temporary INI file of the given text.
struct CIniFile {
    std::string Path;
    explicit CIniFile(const std::string& text)
    {
        char name[] = "/tmp/tesselpatchiniXXXXXX";
        const int fd = mkstemp(name);
        Path = name;
        const ssize_t written = write(fd, text.data(), text.size());
        EXPECT_EQ(written, static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~CIniFile() { std::remove(Path.c_str()); }
};

const char* const goodIni = "[FeaturesCalculator]\nMaxStrokeLength=16\nPatchSize=64\nOffset=0.05\nMinBlackPart=0.02\n"
                            "BinarizationThreshold=128\n";

// A model of fixed probabilities for every patch, of a class count and a probability count of its own.
class CFixedModel : public LML::IModel {
public:
    CFixedModel(int classes, int features, std::vector<double> probabilities)
        : classes(classes), features(features), probabilities(std::move(probabilities))
    {
    }
    int GetClassCount() const override { return classes; }
    int GetFeatureCount() const override { return features; }
    void Classify(const LML::CSparseFloatVector&, LML::CClassificationResult& result) const override
    {
        result.PreferredClass = 0;
        result.Probabilities.DeleteAll();
        for (double p : probabilities) {
            result.Probabilities.Add(p);
        }
    }

private:
    int classes;
    int features;
    std::vector<double> probabilities;
};

// An image whose every patch of the default settings is kept: vertical stripes of 4.
LObj::CPtr<Image::IImage> StripedImage(int width, int height)
{
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < ink.size(); ++i) {
        ink[i] = (i % width) / 4 % 2 == 0 ? 250 : 10;
    }
    return MakeGrayImage(width, height, ink);
}

} // namespace

TEST_F(PatchClassifier, FeaturesAgreeWithTheReferenceOnEveryColority)
{
    crt_srand(5);
    struct CCase {
        int Width, Height, Change;
        CFeaturesSettings Settings;
    };
    const CCase cases[] = {
        { 300, 220, 9000, {} },
        { 257, 300, 3000, { 16, 64, 0.0001, 0.3, 128 } },
        { 90, 77, 12000, { 5, 10, 0.1, 0.1, 90 } },
        { 180, 180, 2000, { 24, 40, 0.02, 0.05, 170 } }, // more bins than the arrays' own room
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        const auto calculator = MakeFeaturesCalculator(c.Settings);
        EXPECT_EQ(calculator->GetFeatureCount(), 4 * c.Settings.MaxStrokeLength);
        const std::vector<uint8_t> ink = RunnyInk(c.Width, c.Height, c.Change);
        const auto expected = PatchFeaturesReference::Features(ink, c.Width, c.Height, Reference(c.Settings));
        EXPECT_FALSE(expected.empty());
        ExpectFeatures(Calculate(calculator.Ptr(), MakeGrayImage(c.Width, c.Height, ink).Ptr()), expected);
    }
    // RGB and bitonal images go through the gray conversion first.
    const auto calculator = MakeFeaturesCalculator({ 8, 16, 0.05, 0.02, 128 });
    for (int colority : { Image::C_RGB, Image::C_BW }) {
        const auto image = MakeRandomImage(colority, 120, 90, 7);
        LObj::CPtr<Image::IImage> gray;
        const auto params = Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
        Create<Image::IImageTransformer>(L"Image.ColorityConversionToGrayTransformer")->Transform(gray, image.Ptr(), params.Ptr(), nullptr);
        const CPixels pixels = ReadPixels(gray.Ptr());
        ExpectFeatures(Calculate(calculator.Ptr(), image.Ptr()),
            PatchFeaturesReference::Features(pixels.Data, pixels.Width, pixels.Height, { 8, 16, 0.05, 0.02, 128 }));
    }
}

TEST_F(PatchClassifier, GridLeavesOneColumnFewerOnAnExactMultiple)
{
    // dx = round(W * 0.0001) = 0 for these widths: (W - 1) / P columns.
    const CFeaturesSettings settings { 16, 32, 0.0001, 0.02, 128 };
    const auto calculator = MakeFeaturesCalculator(settings);
    struct CCase {
        int Width, Height;
        std::vector<std::vector<int>> Rects;
    };
    const CCase cases[] = {
        { 65, 33, { { 0, 0, 32, 32 }, { 32, 0, 64, 32 } } },
        { 64, 33, { { 0, 0, 32, 32 } } },
        { 65, 65, { { 0, 0, 32, 32 }, { 0, 32, 32, 64 }, { 32, 0, 64, 32 }, { 32, 32, 64, 64 } } }, // column by column
        { 32, 200, {} },
        { 1, 500, {} },
        { 500, 1, {} },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        std::vector<std::vector<int>> rects;
        for (const Image::CPatchFeatures& patch : Calculate(calculator.Ptr(), StripedImage(c.Width, c.Height).Ptr())) {
            rects.push_back({ patch.Rect.left, patch.Rect.top, patch.Rect.right, patch.Rect.bottom });
        }
        EXPECT_EQ(rects, c.Rects);
    }
    // The margins: round(W * Offset) on each side, half away from zero (100 * 0.125 = 12.5 -> 13).
    const auto margins = MakeFeaturesCalculator({ 16, 32, 0.125, 0.02, 128 });
    const auto patches = Calculate(margins.Ptr(), StripedImage(100, 100).Ptr());
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(patches[0].Rect.left, 13);
    EXPECT_EQ(patches[3].Rect.right, 13 + 64);
}

TEST_F(PatchClassifier, KeepRuleAsWritten)
{
    const int side = 40; // dx = 0, one 20-pixel patch... with P = 20: (40 - 1) / 20 = 1 column and row
    const auto fill = [](uint8_t ink) { return MakeGrayImage(side, side, std::vector<uint8_t>(side * side, ink)); };
    // All white: never kept. All black: S counts each column run of 20 as MaxStrokeLength, so it is dropped only
    // when the patch is no longer than MaxStrokeLength.
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 16, 20, 0.0001, 0.02, 128 }).Ptr(), fill(0).Ptr()).empty());
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 20, 20, 0.0001, 0.02, 128 }).Ptr(), fill(255).Ptr()).empty());
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 32, 20, 0.0001, 0.02, 128 }).Ptr(), fill(255).Ptr()).empty());
    const auto black = Calculate(MakeFeaturesCalculator({ 16, 20, 0.0001, 0.02, 128 }).Ptr(), fill(255).Ptr());
    ASSERT_EQ(black.size(), 1u);
    // Only the last bins of the two black histograms: 20 runs each, over 21; the white blocks have no runs and stay 0.
    for (int i = 0; i < 64; ++i) {
        const bool last = i == 47 || i == 63;
        EXPECT_EQ(black[0].Features[i], last ? 20.0f * (1.0f / 21.0f) : 0.0f) << i;
    }
    // Strictly above MinBlackPart: a patch of exactly 10 % black is dropped at 0.1 and kept at 0.0999.
    std::vector<uint8_t> ink(side * side, 0);
    for (int y = 0; y < 20; ++y) {
        ink[static_cast<size_t>(y) * side] = ink[static_cast<size_t>(y) * side + 1] = 255;
    }
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 32, 20, 0.0001, 0.1, 128 }).Ptr(), MakeGrayImage(side, side, ink).Ptr()).empty());
    EXPECT_EQ(Calculate(MakeFeaturesCalculator({ 32, 20, 0.0001, 0.0999, 128 }).Ptr(), MakeGrayImage(side, side, ink).Ptr()).size(), 1u);
    // With 16 bins the two column runs of 20 count 16 each: 8 %, dropped at 0.0999.
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 16, 20, 0.0001, 0.0999, 128 }).Ptr(), MakeGrayImage(side, side, ink).Ptr()).empty());
}

TEST_F(PatchClassifier, BadSettingsFromAnArchiveAreRefusedBeforeAnythingIsMade)
{
    const auto image = StripedImage(100, 100);
    for (const CFeaturesSettings& s : { CFeaturesSettings { 0, 64, 0.05, 0.02, 128 }, CFeaturesSettings { -3, 64, 0.05, 0.02, 128 },
             CFeaturesSettings { 16, 0, 0.05, 0.02, 128 }, CFeaturesSettings { 16, -64, 0.05, 0.02, 128 } }) {
        EXPECT_INTERNAL_ERROR(Calculate(MakeFeaturesCalculator(s).Ptr(), image.Ptr()), "rqspatchfeaturescalculator", 140);
    }
    // 4 * MaxStrokeLength beyond 32 bits.
    const auto huge = MakeFeaturesCalculator({ 1 << 29, 64, 0.05, 0.02, 128 });
    EXPECT_INTERNAL_ERROR(huge->GetFeatureCount(), "rqspatchfeaturescalculator", 130);
    EXPECT_INTERNAL_ERROR(Calculate(huge.Ptr(), image.Ptr()), "rqspatchfeaturescalculator", 130);
    // Margins an archive may hold: beyond the image leave no patch; a negative one puts the first patch outside,
    // which the cut refuses.
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 16, 32, 1e300, 0.02, 128 }).Ptr(), image.Ptr()).empty());
    EXPECT_TRUE(Calculate(MakeFeaturesCalculator({ 16, 32, 0.5, 0.02, 128 }).Ptr(), image.Ptr()).empty());
    EXPECT_FALSE(RaisesNothing([&] { Calculate(MakeFeaturesCalculator({ 16, 32, -0.05, 0.02, 128 }).Ptr(), image.Ptr()); }));
    EXPECT_FALSE(RaisesNothing([&] { Calculate(MakeFeaturesCalculator({ 16, 32, -1e300, 0.02, 128 }).Ptr(), image.Ptr()); }));
    // A missing image fails in the gray conversion.
    EXPECT_FALSE(RaisesNothing([&] { Calculate(MakeFeaturesCalculator().Ptr(), nullptr); }));
}

TEST_F(PatchClassifier, IniFileSetsAllFiveAndRefusesWhatIsMissing)
{
    const auto calculator = Create<ICalculator>(L"Image.Private.RQSPatchFeaturesCalculator");
    {
        const CIniFile file(goodIni);
        calculator->LoadFromIniFile(LObj::CUnicodeString::FromUtf8(file.Path));
    }
    EXPECT_EQ(SerializeBytes(calculator.Ptr()), SerializeBytes(MakeFeaturesCalculator().Ptr()));
    EXPECT_INTERNAL_ERROR(calculator->LoadFromIniFile(L"/tmp/no-such-features.ini"), "rqspatchfeaturescalculator", 101);
    EXPECT_INTERNAL_ERROR(calculator->LoadFromIniFile(L"/tmp"), "rqspatchfeaturescalculator", 101);
    {
        const CIniFile file("[Other]\nMaxStrokeLength=16\n");
        EXPECT_INTERNAL_ERROR(calculator->LoadFromIniFile(LObj::CUnicodeString::FromUtf8(file.Path)), "rqspatchfeaturescalculator", 106);
    }
    // Each key missing, at its default, or not a number; the first failing field in the order of the fields.
    struct CCase {
        const char* Key;
        int Line;
    };
    for (const CCase& c : { CCase { "MaxStrokeLength", 115 }, CCase { "MinBlackPart", 116 }, CCase { "PatchSize", 117 },
             CCase { "Offset", 118 }, CCase { "BinarizationThreshold", 119 } }) {
        const bool isDouble = c.Key == std::string("Offset") || c.Key == std::string("MinBlackPart");
        for (const std::string& value : { std::string("#"), std::string(isDouble ? "0" : "-1"), std::string("nan"),
                 std::string("twelve"), std::string("") }) {
            SCOPED_TRACE(std::string(c.Key) + " = " + value);
            std::string text = goodIni;
            const size_t at = text.find(c.Key);
            const size_t end = text.find('\n', at);
            text.replace(at, end - at, value == "#" ? std::string("; gone") : std::string(c.Key) + "=" + value);
            const CIniFile file(text);
            EXPECT_INTERNAL_ERROR(calculator->LoadFromIniFile(LObj::CUnicodeString::FromUtf8(file.Path)), "rqspatchfeaturescalculator", c.Line);
        }
    }
}

TEST_F(PatchClassifier, CalculatorArchiveIsTheFiveFieldsRaw)
{
    const auto calculator = MakeFeaturesCalculator({ 7, 33, 0.25, 0.125, 99 });
    const std::vector<uint8_t> bytes = SerializeBytes(calculator.Ptr());
    ASSERT_EQ(bytes.size(), 1u + 4 + 4 + 8 + 8 + 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(bytes[5], 33);
    EXPECT_EQ(bytes[25], 99);
    const auto copy = RoundTrip<ICalculator>(calculator.Ptr());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SerializeBytes(copy.Ptr()), bytes);
    EXPECT_CHECK_ERROR(DeserializeBytes(copy.Ptr(), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), L"ERR_BAD_ARCHIVE");
}

TEST_F(PatchClassifier, ConstantModelsWeighTheKeptPatches)
{
    const auto image = MakeGrayImage(300, 220, RunnyInk(300, 220, 9000));
    const size_t kept = Calculate(MakeFeaturesCalculator().Ptr(), image.Ptr()).size();
    ASSERT_GT(kept, 2u);
    // (0, ln 3): p = (0.25, 0.75) on every patch.
    const auto classifier = MakeConstantClassifier(0.0, std::log(3.0));
    Image::CPatchClassification details;
    EXPECT_EQ(classifier->Classify(image.Ptr(), details), 1);
    EXPECT_NEAR(details.ClassWeights[0], 0.25, 1e-12);
    EXPECT_NEAR(details.ClassWeights[1], 0.75, 1e-12);
    ASSERT_EQ(static_cast<size_t>(details.Patches.Size()), kept);
    const auto features = Calculate(MakeFeaturesCalculator().Ptr(), image.Ptr());
    for (int p = 0; p < details.Patches.Size(); ++p) {
        EXPECT_EQ(details.Patches[p].Class, 1);
        EXPECT_EQ(details.Patches[p].Rect.left, features[static_cast<size_t>(p)].Rect.left);
        EXPECT_EQ(details.Patches[p].Rect.top, features[static_cast<size_t>(p)].Rect.top);
    }
    EXPECT_EQ(classifier->Classify(image.Ptr()), 1);
    EXPECT_EQ(MakeConstantClassifier(std::log(3.0), 0.0)->Classify(image.Ptr()), 0);
    // The best weight must beat its class's threshold strictly.
    EXPECT_EQ(MakeConstantClassifier(0.0, std::log(3.0), 0.0, 0.75)->Classify(image.Ptr()), 0);
    EXPECT_EQ(MakeConstantClassifier(0.0, std::log(3.0), 0.9, 0.7)->Classify(image.Ptr()), 1);
    // 0.5 and 0.5: class 1, returned only if 0.5 exceeds thresholds[1].
    Image::CPatchClassification tie;
    EXPECT_EQ(MakeConstantClassifier(0.0, 0.0, 0.9, 0.49)->Classify(image.Ptr(), tie), 1);
    EXPECT_EQ(tie.ClassWeights[0], 0.5);
    EXPECT_EQ(tie.ClassWeights[1], 0.5);
    EXPECT_EQ(MakeConstantClassifier(0.0, 0.0, 0.0, 0.5)->Classify(image.Ptr()), 0);
    // No kept patch: class 0 and both weights 0.
    Image::CPatchClassification none;
    EXPECT_EQ(classifier->Classify(MakeGrayImage(60, 60, std::vector<uint8_t>(3600, 0)).Ptr(), none), 0);
    EXPECT_EQ(none.ClassWeights[0], 0.0);
    EXPECT_EQ(none.ClassWeights[1], 0.0);
    EXPECT_EQ(none.Patches.Size(), 0);
}

TEST_F(PatchClassifier, ArchivesOfVersionsZeroAndOne)
{
    const auto classifier = MakeConstantClassifier(0.0, std::log(3.0), 0.25, 0.875);
    const auto copy = RoundTrip<IClassifier>(classifier.Ptr());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetThresholds()[0], 0.25);
    EXPECT_EQ(copy->GetThresholds()[1], 0.875);
    EXPECT_EQ(SerializeBytes(copy->GetFeaturesCalculator().Ptr()), SerializeBytes(MakeFeaturesCalculator().Ptr()));
    EXPECT_EQ(SerializeBytes(copy->GetModel().Ptr()), SerializeBytes(classifier->GetModel().Ptr()));
    // Weights 0.25, 0.75: the threshold 0.875 kept by the copy holds class 1 back.
    const auto image = StripedImage(200, 200);
    EXPECT_EQ(copy->Classify(image.Ptr()), 0);

    // Version 0: no thresholds stored; a new object keeps 0.0, 0.0, one set before keeps its own.
    std::vector<uint8_t> v0 = { 0 };
    const std::vector<uint8_t> model = StoreObject(classifier->GetModel().Ptr());
    const std::vector<uint8_t> calculator = StoreObject(classifier->GetFeaturesCalculator().Ptr());
    v0.insert(v0.end(), model.begin(), model.end());
    v0.insert(v0.end(), calculator.begin(), calculator.end());
    const auto fresh = Create<IClassifier>(L"Image.Private.RQSImagePatchClassifier");
    DeserializeBytes(fresh.Ptr(), v0);
    EXPECT_EQ(fresh->GetThresholds()[0], 0.0);
    EXPECT_EQ(fresh->GetThresholds()[1], 0.0);
    EXPECT_EQ(fresh->Classify(image.Ptr()), 1);
    DeserializeBytes(copy.Ptr(), v0);
    EXPECT_EQ(copy->GetThresholds()[1], 0.875);
    // Null objects stored stay null; a newer version is refused.
    DeserializeBytes(fresh.Ptr(), { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(fresh->GetModel(), nullptr);
    EXPECT_EQ(fresh->GetFeaturesCalculator(), nullptr);
    EXPECT_CHECK_ERROR(DeserializeBytes(fresh.Ptr(), { 2, 0, 0 }), L"ERR_BAD_ARCHIVE_VERSION");
    // An object of the wrong interface in either place: ERR_BAD_ARCHIVE with the archive's name.
    std::vector<uint8_t> swapped = { 1 };
    swapped.insert(swapped.end(), calculator.begin(), calculator.end());
    swapped.insert(swapped.end(), calculator.begin(), calculator.end());
    EXPECT_CHECK_ERROR(DeserializeBytes(fresh.Ptr(), swapped, L"model.imodel"), L"ERR_BAD_ARCHIVE", L"model.imodel");
    std::vector<uint8_t> twoModels = { 1 };
    twoModels.insert(twoModels.end(), model.begin(), model.end());
    twoModels.insert(twoModels.end(), model.begin(), model.end());
    EXPECT_CHECK_ERROR(DeserializeBytes(fresh.Ptr(), twoModels, L"model.imodel"), L"ERR_BAD_ARCHIVE", L"model.imodel");
}

TEST_F(PatchClassifier, EveryPreconditionIsAnInternalError)
{
    const auto image = StripedImage(200, 200);
    const auto classifier = Create<IClassifier>(L"Image.Private.RQSImagePatchClassifier");
    EXPECT_INTERNAL_ERROR(classifier->SetModel(nullptr), "rqsimagepatchclassifier", 52);
    EXPECT_INTERNAL_ERROR(classifier->SetFeaturesCalculator(nullptr), "rqsimagepatchclassifier", 61);
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 88);
    classifier->SetModel(MakeConstantModel(0, 0, 64).Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 88);
    classifier->SetFeaturesCalculator(MakeFeaturesCalculator().Ptr());
    EXPECT_NO_REPORT(classifier->Classify(image.Ptr()));
    EXPECT_INTERNAL_ERROR(classifier->Classify(nullptr), "rqsimagepatchclassifier", 80);
    Image::CPatchClassification used;
    used.Patches.Add(Image::CPatchClass());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr(), used), "rqsimagepatchclassifier", 84);

    const auto setup = Create<LML::ILinearSoftmaxModelSetup>(L"LML.LinearSoftmaxModel");
    setup->SetShape(3, 64);
    classifier->SetModel(dynamic_cast<LML::IModel*>(setup.Ptr()));
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 92);
    // A model for other than 4 * MaxStrokeLength features is refused before any feature is made.
    classifier->SetModel(MakeConstantModel(0, 0, 60).Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 97);
    classifier->SetModel(MakeConstantModel(0, 0, 64).Ptr());
    classifier->SetFeaturesCalculator(MakeFeaturesCalculator({ 1 << 29, 64, 0.05, 0.02, 128 }).Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqspatchfeaturescalculator", 130);
    classifier->SetFeaturesCalculator(MakeFeaturesCalculator({ 0, 64, 0.05, 0.02, 128 }).Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 97);
    classifier->SetFeaturesCalculator(MakeFeaturesCalculator().Ptr());
    // Results of other than two probabilities, and two negative weights.
    const LObj::CPtr<LML::IModel> three(new CFixedModel(2, 64, { 0.2, 0.3, 0.5 }));
    classifier->SetModel(three.Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 112);
    const LObj::CPtr<LML::IModel> negative(new CFixedModel(2, 64, { -0.25, -0.5 }));
    classifier->SetModel(negative.Ptr());
    EXPECT_INTERNAL_ERROR(classifier->Classify(image.Ptr()), "rqsimagepatchclassifier", 139);
}
