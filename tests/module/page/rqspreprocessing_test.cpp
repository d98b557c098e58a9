// The patch-classifier preprocessing through the loader, with tiny constant models in a temporary shared-files
// root: class 0 gives the gray image (a gray source itself), class 1 the chain run by hand, strip invariant, with
// parameters and chain ignored; the one manager for every caller and thread and one load; the missing, foreign,
// truncated and bit-flipped model files; the preprocessor's classes; the unload; and the model trained by the build.
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include <lml/test_hooks.h>
#include <loamobj/test_hooks.h>
#include "igausssmoothingparams.h"
#include "irqspreprocessor.h"
#include "iunsharpmaskparams.h"
#include "scanpages.h"
#include "support/patchmodels.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

const wchar_t* const modelName = L"RQSPreprocessing.imodel";

class RQSPreprocessing : public CTransformerTest<> {
protected:
    RQSPreprocessing() : CTransformerTest(L"Image.RQSPreprocessingTransformerClass") {}
};

// Text-like ink: short dark runs on white, so that every 64-pixel patch is kept.
LObj::CPtr<Image::IImage> TextLikeGray(int width, int height)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(width, height, 300, 3);
    return MakeGrayImage(width, height, page.Ink);
}

LObj::CPtr<Image::IImage> TextLikeRGB(int width, int height)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(width, height, 300, 3);
    return MakeRGBImage(width, height, page.BGR);
}

// A smooth photo-like field: a gradient, a slow wave and two soft dark areas.
LObj::CPtr<Image::IImage> SmoothPhoto(int width, int height)
{
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = 40 + 150.0 * (x + y) / (width + height) + 30 * std::sin(x / 37.0) * std::cos(y / 53.0);
            for (const double* c : { (const double[]) { 0.3, 0.4, 90 }, (const double[]) { 0.7, 0.65, 120 } }) {
                const double d = std::hypot(x - c[0] * width, y - c[1] * height) - c[2];
                v += 90 / (1 + std::exp(d / 12));
            }
            ink[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, v)));
        }
    }
    return MakeGrayImage(width, height, ink);
}

LObj::CPtr<Image::IImage> Run(const wchar_t* name, const Image::IImage* image, const LObj::IObject* params)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(name)->Transform(result, image, params, nullptr);
    return result;
}

// The class-1 chain by hand: Gauss 0.9, unsharp mask 3.5 / 1.0 / 0, the main binarizer with its defaults.
LObj::CPtr<Image::IImage> ChainByHand(const Image::IImage* gray)
{
    const auto gauss = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    gauss->SetSigma(0.9);
    const auto unsharp = Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    unsharp->SetSigma(3.5);
    unsharp->SetAmount(1.0);
    unsharp->SetThreshold(0);
    const auto smoothed = Run(L"Image.GaussSmoothingTransformer", gray, gauss.Ptr());
    const auto sharpened = Run(L"Image.UnsharpMaskFilter", smoothed.Ptr(), unsharp.Ptr());
    return Run(L"Image.MainBinarizer", sharpened.Ptr(), Create<Image::IBinarizationParams>(L"Image.BinarizationParams").Ptr());
}

LObj::CPtr<Image::IImage> GrayOf(const Image::IImage* image)
{
    const auto params = Create<LObj::IObject>(L"Image.ColorityConversionParams");
    return Run(L"Image.ColorityConversionToGrayTransformer", image, params.Ptr());
}

// What a call raises, if anything: "" for nothing, the check's name, or "internal".
std::string Outcome(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LObj::CCheckError& error) {
        return error.ErrorName().ToUtf8();
    } catch (const LObj::CInternalError&) {
        return "internal";
    }
    return "";
}

} // namespace

TEST_F(RQSPreprocessing, ClassZeroKeepsTheGrayImage)
{
    const CModelRoot root;
    root.WriteModel(MakeConstantClassifier(std::log(3.0), 0.0).Ptr());
    const auto gray = TextLikeGray(200, 150);
    EXPECT_EQ(Run(gray.Ptr()).Ptr(), gray.Ptr());
    const auto rgb = TextLikeRGB(200, 150);
    const auto result = Run(rgb.Ptr());
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result.Ptr(), rgb.Ptr());
    EXPECT_EQ(result->GetColority(), Image::C_Gray);
    EXPECT_SAME_IMAGE(result.Ptr(), GrayOf(rgb.Ptr()).Ptr());
    ExpectStripInvariant(rgb.Ptr(), Runner());
    // Too small for a patch, either way round: class 0 even with a model that always prefers class 1.
    const CModelRoot ones;
    ones.WriteModel(MakeConstantClassifier(0.0, std::log(3.0)).Ptr());
    for (const auto& size : { std::make_pair(1, 400), std::make_pair(400, 1) }) {
        const auto thin = MakeRandomImage(Image::C_Gray, size.first, size.second, 4);
        EXPECT_EQ(Run(thin.Ptr()).Ptr(), thin.Ptr());
    }
}

TEST_F(RQSPreprocessing, ClassOneIsTheChainRunByHandWithParametersAndChainIgnored)
{
    const CModelRoot root;
    root.WriteModel(MakeConstantClassifier(0.0, std::log(3.0)).Ptr());
    for (const auto& source : { TextLikeGray(210, 160), TextLikeRGB(210, 160) }) {
        const auto expected = ChainByHand(GrayOf(source.Ptr()).Ptr());
        const CPixels whole = ExpectStripInvariant(source.Ptr(), Runner());
        EXPECT_EQ(whole.Colority, Image::C_BW);
        EXPECT_SAME_PIXELS(whole, ReadPixels(expected.Ptr()));
        // A parameter object and a chain change nothing, and the chain gets no step.
        const auto chain = MakeChain();
        const auto unrelated = Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
        unrelated->SetAmount(9.0);
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, source.Ptr(), unrelated.Ptr(), chain.Ptr());
        EXPECT_SAME_IMAGE(result.Ptr(), expected.Ptr());
        EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    }
}

TEST_F(RQSPreprocessing, OneManagerForEveryCallerAndOneLoadForEightFirstThreads)
{
    const CModelRoot root;
    root.WriteModel(MakeConstantClassifier(0.0, std::log(3.0)).Ptr());
    const auto image = TextLikeGray(200, 150);
    LML::Test::SetLoadDelayMilliseconds(50);
    std::vector<LObj::CPtr<LObj::IObject>> managers(8);
    std::vector<LObj::CPtr<Image::IImage>> results(8);
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            try {
                managers[static_cast<size_t>(t)] = LObj::DoCreateObject(L"Image.TesselPatternsManager");
                transformer->Transform(results[static_cast<size_t>(t)], image.Ptr(), nullptr, nullptr);
            } catch (...) {
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    LML::Test::SetLoadDelayMilliseconds(0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(LML::Test::GetLoadCount(modelName), 1);
    for (int t = 0; t < 8; ++t) {
        ASSERT_NE(managers[static_cast<size_t>(t)], nullptr);
        EXPECT_EQ(managers[static_cast<size_t>(t)].Ptr(), managers[0].Ptr());
        EXPECT_SAME_IMAGE(results[static_cast<size_t>(t)].Ptr(), results[0].Ptr());
    }
    EXPECT_EQ(LObj::DoCreateObject(L"Image.TesselPatternsManager").Ptr(), managers[0].Ptr());
    // Served from the cache from now on.
    Run(image.Ptr());
    EXPECT_EQ(LML::Test::GetLoadCount(modelName), 1);
    // The manager's own archive is the framework's default, an internal error.
    EXPECT_FALSE(RaisesNothing([&] { StoreObject(managers[0].Ptr()); }));
}

TEST_F(RQSPreprocessing, MissingForeignTruncatedAndFlippedModelFiles)
{
    const auto image = TextLikeGray(200, 150);
    const CModelRoot root;
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "rqspreprocessingtransformer", 41);
    // Found once it is there: nothing was cached for the missing file.
    root.WriteModel(MakeFeaturesCalculator().Ptr());
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "rqspreprocessingtransformer", 88);
    LML::Test::ClearAllCaches();
    root.WriteModelBytes({});
    EXPECT_CHECK_ERROR(Run(image.Ptr()), L"ERR_BAD_ARCHIVE");

    // A class-0 model, so that a file that loads costs only the classification.
    const std::vector<uint8_t> bytes = StoreObject(MakeConstantClassifier(std::log(3.0), 0.0).Ptr());
    // The structure sits in the first and last hundred bytes; the weights between are plain doubles.
    const auto next = [&](size_t at, size_t step) { return at < 80 || at + 110 > bytes.size() ? at + step : at + 29; };
    for (size_t cut = 1; cut < bytes.size(); cut = next(cut, 3)) {
        SCOPED_TRACE(cut);
        root.WriteModelBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        LML::Test::ClearAllCaches();
        EXPECT_CHECK_ERROR(Run(image.Ptr()), L"ERR_BAD_ARCHIVE");
    }
    const auto small = TextLikeGray(140, 80);
    // Flipped bits: the archive's checks, the classifier's own internal errors or a result, never a crash.
    std::map<std::string, int> outcomes;
    for (size_t at = 0; at < bytes.size(); at = next(at, 1)) {
        for (const uint8_t mask : { uint8_t { 0x01 }, uint8_t { 0xFF } }) {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= mask;
            root.WriteModelBytes(flipped);
            LML::Test::ClearAllCaches();
            const std::string outcome = Outcome([&] { Run(small.Ptr()); });
            EXPECT_TRUE(outcome == "" || outcome == "ERR_BAD_ARCHIVE" || outcome == "ERR_BAD_ARCHIVE_VERSION" || outcome == "internal")
                << at << ": " << outcome;
            ++outcomes[outcome];
        }
    }
    EXPECT_GT(outcomes["ERR_BAD_ARCHIVE"], 0);
    EXPECT_GT(outcomes[""], 0);
}

TEST_F(RQSPreprocessing, PreprocessorClassesAndMissingImages)
{
    const auto preprocessor = Create<Image::IRQSPreprocessor>(L"Image.Private.RQSPreprocessor");
    const auto gray = TextLikeGray(120, 90);
    LObj::CPtr<Image::IImage> result;
    preprocessor->Preprocess(result, gray.Ptr(), 0);
    EXPECT_EQ(result.Ptr(), gray.Ptr());
    preprocessor->Preprocess(result, gray.Ptr(), 1);
    EXPECT_SAME_IMAGE(result.Ptr(), ChainByHand(gray.Ptr()).Ptr());
    for (int imageClass : { 2, -1 }) {
        LObj::CPtr<Image::IImage> empty;
        EXPECT_INTERNAL_ERROR(preprocessor->Preprocess(empty, gray.Ptr(), imageClass), "rqspreprocessor", 48);
        EXPECT_EQ(empty, nullptr);
    }
    EXPECT_INTERNAL_ERROR(preprocessor->Preprocess(result, nullptr, 0), "rqspreprocessor", 40);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "rqspreprocessingtransformer", 30);
    // The default geometry: the identity converter and the source size.
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(30, 20), nullptr, size));
    EXPECT_EQ(size.Width, 30);
    EXPECT_EQ(size.Height, 20);
}

TEST_F(RQSPreprocessing, TrainedModelOfTheBuildTellsTheSamplePageFromAPhoto)
{
    // The default shared-files root, beside the module: the build wrote the model there.
    LObj::Test::ClearSharedFilesRoot();
    LML::Test::ClearAllCaches();
    const ScanPages::CScanPage sample = ScanPages::MakeScanPage(874, 1240, 150, 20240);
    const auto page = MakeGrayImage(sample.Width, sample.Height, sample.Ink, 150);
    const auto text = Run(page.Ptr());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetColority(), Image::C_BW);
    const auto photo = SmoothPhoto(600, 450);
    EXPECT_EQ(Run(photo.Ptr()).Ptr(), photo.Ptr());

    std::ifstream file(ProgramFolder() + "SharedFiles/Image.Patterns/RQSPreprocessing.imodel", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const LObj::CPtr<LObj::IObject> object = LoadObject(bytes);
    const auto* classifier = dynamic_cast<const Image::IRQSImagePatchClassifier*>(object.Ptr());
    ASSERT_NE(classifier, nullptr);
    Image::CPatchClassification details;
    EXPECT_EQ(classifier->Classify(page.Ptr(), details), 1);
    EXPECT_GT(details.ClassWeights[1], 0.9);
    Image::CPatchClassification photoDetails;
    EXPECT_EQ(classifier->Classify(photo.Ptr(), photoDetails), 0);
    EXPECT_GT(photoDetails.Patches.Size(), 0);
    LML::Test::ClearAllCaches();
}

TEST(RQSPreprocessingUnload, ReleasesTheManagerAndItsModelBeforeTheLockGoes)
{
    if (LObj::Test::IsLoaded(TesselModulePath())) {
        GTEST_SKIP() << "another test of this program keeps the module loaded; run this test on its own";
    }
    const CModelRoot root;
    const int64_t live = LObj::Test::GetLiveAllocationCount();
    const HINSTANCE module = LObj::LoadModule(TesselModulePath());
    ASSERT_NE(module, nullptr);
    {
        root.WriteModel(MakeConstantClassifier(0.0, std::log(3.0)).Ptr());
        LObj::CPtr<Image::IImage> result;
        const auto image = TextLikeGray(200, 150);
        Create<Image::IImageTransformer>(L"Image.RQSPreprocessingTransformerClass")->Transform(result, image.Ptr(), nullptr, nullptr);
        EXPECT_EQ(result->GetColority(), Image::C_BW);
    }
    // The holder keeps the manager, which keeps the classifier: unloading releases both, then deletes the lock.
    LObj::UnloadModule(module);
    EXPECT_FALSE(LObj::Test::IsLoaded(TesselModulePath()));
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), live);
}
