// The frequency transformer through the loader: strips and row order, bitonal images, the levels a small image
// allows, the parameters with their archive and mends, both presets, and bad input.
#include <cstring>
#include <gtest/gtest.h>
#include "ifrequencytransformerparams.h"
#include "igausssmoothingparams.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the frequency transformer and its parameter object, both created by name, and compares
// pixels, parameter lists, archive bytes and reported errors with expected values. The base
// fixture supplies params and transformer; a test edits params and then calls Run, or hands Runner
// to the strip comparison. An edit stays in force until the next setter, so the steps inside a
// test depend on their order. Two helpers turn the per-level getters into lists, so one comparison
// checks the values and the number of levels together.
class FrequencyTransformer : public CTransformerTest<Image::IFrequencyTransformerParams> {
protected:
    FrequencyTransformer() : CTransformerTest(L"Image.FrequencyTransformer", L"Image.FrequencyTransformerParams") {}
};

std::vector<double> Gains(const Image::IFrequencyTransformerParams* p)
{
    std::vector<double> gains;
    for (int l = 0; l < p->GetLevelCount(); ++l) {
        gains.push_back(p->GetLevelGain(l));
    }
    return gains;
}

std::vector<int> Thresholds(const Image::IFrequencyTransformerParams* p)
{
    std::vector<int> thresholds;
    for (int l = 0; l < p->GetLevelCount(); ++l) {
        thresholds.push_back(p->GetLevelThreshold(l));
    }
    return thresholds;
}

// Given to the loading calls and expected back as the argument of the archive error, so the report
// has to name the archive that failed.
const wchar_t* const archiveName = L"frequency archive";

} // namespace

TEST_F(FrequencyTransformer, SameRowsWhateverTheStrips)
{
    const auto creator = Create<Image::IFrequencyParamsCreator>(L"Image.FrequencyParamsCreator");
    for (int colority : { 1, 2 }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 53, 38, 5);
        // Replaces the fixture's default parameters with a preset. It must hold at least two
        // levels here, because level 1 is edited below.
        params = creator->CreateForImageSize(CSize(53, 38));
        ExpectStripInvariant(image.Ptr(), Runner());
        params->SetMode(0);
        params->SetLevelGain(2.0, 1);
        params->SetLevelThreshold(3, 1);
        ExpectStripInvariant(image.Ptr(), Runner());
    }
}

TEST_F(FrequencyTransformer, LevelsAreCappedByTheImage)
{
    // 100 x 100: k = 7, so 10 levels run as 6.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 100, 100, 2);
    params->SetLevelCount(10);
    // The gain differs from the default 1.0 so that a level that runs can leave a mark on the
    // pixels; the 5-level comparison at the end relies on that.
    for (int l = 0; l < 10; ++l) {
        params->SetLevelGain(1.5, l);
    }
    const CPixels ten = ReadPixels(Run(image.Ptr()).Ptr());
    params->SetLevelCount(6);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), ten);
    // One level fewer must change the result. Without this the test would also pass if the cap
    // were 5 or lower, since 10, 6 and 5 levels would then all run alike.
    params->SetLevelCount(5);
    EXPECT_FALSE(SamePixels(ReadPixels(Run(image.Ptr()).Ptr()), ten));
}

TEST_F(FrequencyTransformer, BitonalImagesComeBackThemselves)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, bw.Ptr(), params.Ptr(), chain.Ptr());
    // The very same object comes back, not a copy, and no step is added to the chain. The gray run
    // below does add an identity step, so it gets a chain of its own.
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> grayChain = MakeChain();
    transformer->Transform(result, MakeRandomImage(1, 16, 8, 1).Ptr(), params.Ptr(), grayChain.Ptr());
    EXPECT_EQ(DescribeSteps(grayChain.Ptr()), std::vector<std::string>{ "identity 16x8" });
}

TEST_F(FrequencyTransformer, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetMode(), 0);
    EXPECT_EQ(Gains(params.Ptr()), (std::vector<double>{ 1.0, 1.0, 1.0, 1.0 }));
    EXPECT_EQ(Thresholds(params.Ptr()), (std::vector<int>{ 0, 0, 0, 0 }));
    // Set on the last of the four default levels before growing to 6: the 7 must stay at index 3
    // while the new levels start with threshold 0 and gain 1.0.
    params->SetLevelThreshold(7, 3);
    params->SetLevelCount(6);
    EXPECT_EQ(Thresholds(params.Ptr()), (std::vector<int>{ 0, 0, 0, 7, 0, 0 }));
    EXPECT_EQ(Gains(params.Ptr()), (std::vector<double>{ 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 }));
    params->SetLevelCount(2);
    params->SetLevelGain(0.25, 1);
    params->SetMode(1);
    // A leading 0, the mode 1, then the number of gains as four bytes, low byte first. The gains
    // follow as 8-byte doubles, then the number of thresholds and two 4-byte zeros.
    std::vector<uint8_t> expected{ 0, 1, 2, 0, 0, 0 };
    const double one = 1.0, quarter = 0.25;
    expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&one), reinterpret_cast<const uint8_t*>(&one) + 8);
    expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&quarter), reinterpret_cast<const uint8_t*>(&quarter) + 8);
    expected.insert(expected.end(), { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(SerializeBytes(params.Ptr()), expected);
    const auto back = RoundTrip(params.Ptr());
    EXPECT_EQ(back->GetMode(), 1);
    EXPECT_EQ(Gains(back.Ptr()), (std::vector<double>{ 1.0, 0.25 }));
    // 3 gains and 4 thresholds, or a negative count.
    std::vector<uint8_t> unequal{ 0, 0, 3, 0, 0, 0 };
    // Three gains of 8 bytes make 24, and the four thresholds below make 16. The data is complete
    // for both counts, so only their inequality is left to refuse.
    unequal.resize(unequal.size() + 24, 0);
    unequal.insert(unequal.end(), { 4, 0, 0, 0 });
    unequal.resize(unequal.size() + 16, 0);
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), unequal, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    // Both counts read as -1 and so are equal; the equality of the lists alone would not stop this
    // archive.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, archiveName),
        L"ERR_BAD_ARCHIVE", archiveName);
    // The count reads as 2147483647 with no gain after it, and must end in the archive error like
    // the others.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 0, 0xFF, 0xFF, 0xFF, 0x7F }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    EXPECT_EQ(params->GetLevelCount(), 2); // a refused archive leaves the lists as they were
    // Level indexes outside the lists, and a negative count.
    EXPECT_INTERNAL_ERROR(params->SetLevelCount(-1), "frequencytransformerparams", 41);
    EXPECT_INTERNAL_ERROR(params->SetLevelCount(65), "frequencytransformerparams", 41);
    EXPECT_NO_REPORT(params->SetLevelCount(64));
    // With two levels the valid indexes are 0 and 1, so 2 and -1 lie just outside. The setters
    // take the value first and the level second: SetLevelThreshold(1, -1) means threshold 1 at
    // level -1.
    params->SetLevelCount(2);
    EXPECT_INTERNAL_ERROR(params->GetLevelThreshold(2), "frequencytransformerparams", 47);
    EXPECT_INTERNAL_ERROR(params->SetLevelThreshold(1, -1), "frequencytransformerparams", 53);
    EXPECT_INTERNAL_ERROR(params->GetLevelGain(-1), "frequencytransformerparams", 59);
    EXPECT_INTERNAL_ERROR(params->SetLevelGain(1.0, 2), "frequencytransformerparams", 65);
}

TEST_F(FrequencyTransformer, Presets)
{
    const auto creator = Create<Image::IFrequencyParamsCreator>(L"Image.FrequencyParamsCreator");
    const auto small = creator->CreateForImageSize(CSize(1800, 1200));
    EXPECT_EQ(small->GetMode(), 1);
    EXPECT_EQ(Gains(small.Ptr()), (std::vector<double>{ 0.5, 1.0, 0.3, 0.5 }));
    EXPECT_EQ(Thresholds(small.Ptr()), (std::vector<int>{ 0, 0, 0, 0 }));
    // One pixel over 1800 on either side raises the first gain from 0.5 to 0.7, so the longer side
    // decides, whichever it is.
    EXPECT_EQ(Gains(creator->CreateForImageSize(CSize(1801, 100)).Ptr()), (std::vector<double>{ 0.7, 1.0, 0.3, 0.5 }));
    EXPECT_EQ(Gains(creator->CreateForImageSize(CSize(100, 1801)).Ptr()), (std::vector<double>{ 0.7, 1.0, 0.3, 0.5 }));
    EXPECT_INTERNAL_ERROR(creator->CreateForLength(4), "frequencyparamscreator", 45);
    for (int length : { 5, 8 }) {
        const auto p = creator->CreateForLength(length);
        EXPECT_EQ(p->GetMode(), 1);
        EXPECT_EQ(Gains(p.Ptr()), (std::vector<double>{ 0.3, 0.5 })) << length;
        EXPECT_EQ(Thresholds(p.Ptr()), (std::vector<int>{ 0, 0 })) << length;
    }
    EXPECT_EQ(Gains(creator->CreateForLength(16).Ptr()), (std::vector<double>{ 0.5, 1.0, 0.3, 0.5 }));
    // The last two gains stay 0.3 and 0.5 whatever the length. Length 9 puts 0.5 in front of them,
    // and 16 adds a 1.0 in between.
    EXPECT_EQ(Gains(creator->CreateForLength(9).Ptr()), (std::vector<double>{ 0.5, 0.3, 0.5 }));
    // Levels the preset adds beyond the four take threshold 0 and gain 1.0.
    const auto many = creator->CreateForLength(3000);
    EXPECT_EQ(Gains(many.Ptr()), (std::vector<double>{ 0.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.3, 0.5 }));
    EXPECT_EQ(Thresholds(many.Ptr()), std::vector<int>(11, 0));
}

TEST_F(FrequencyTransformer, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 20, 12, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "frequencytransformer", 34);
    // Null parameters come before the colority.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeBWImage({ "#." }).Ptr(), nullptr, nullptr), "frequencytransformer", 35);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "frequencytransformer", 35);
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // The setter takes 2 without complaint; the mode is checked only when the transformer runs. It
    // must go back to 0 afterwards, or the cases below could stop at this check instead of the
    // pyramid's.
    params->SetMode(2);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "frequencytransformer", 114);
    params->SetMode(0);
    // No level to build: a smaller side of 2 or less, 1 x N and N x 1 lines, or no levels in the parameters.
    for (const CSize size : { CSize(40, 2), CSize(2, 40), CSize(1, 30), CSize(30, 1) }) {
        EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(1, size.Width, size.Height, 1).Ptr()), "laplacianpyramid", 95);
    }
    // Zero levels are a legal setting, unlike -1 or 65, and fail only at the run.
    params->SetLevelCount(0);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "laplacianpyramid", 95);
    // Unequal resolutions.
    const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(gray->GetImageInfo().Ptr(), false, false);
    editor->SetResolution(info.Ptr(), 300, 150);
    // Levels are needed again here, since with none the run would end in the pyramid's error
    // rather than the one about resolution.
    params->SetLevelCount(2);
    EXPECT_INTERNAL_ERROR(Run(services->CreateWritableGrayImage(info.Ptr(), 4).Ptr()), "image.imageinfo", 33);
}
