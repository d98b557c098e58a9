// The local contrast through the loader: the setting read on every call, what comes back as it is (with the
// converter step still appended), the failures in their order, the worked uniform pages, colour through its gray
// form, strips in any order, and the parameters' defaults and archive.
#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include "ilocalcontrastparams.h"
#include "ishadowshighlightsparams.h"
#include "module/tone/photo_support.h"
#include "oracles/phototone_reference.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"

using namespace TestSupport;
using namespace PhotoToneTest;

namespace {

// Drives the local contrast transformer with small generated images and compares pointers, pixels,
// appended steps and reported errors. The fixture creates the transformer and a default parameter
// object, and its base clears the stored settings around each test, so a test may leave its
// setting behind. Pointer equality between source and result is the sign that an image was passed
// through, while a different pointer means it was processed. Pixel expectations come either from
// integer arithmetic worked out by hand or from the shared photo tone reference.
const wchar_t* const Key = L"UseLocalContrastPreprocessingOnPhotoImages";

class LocalContrast : public CPhotoStepTest<Image::ILocalContrastParams> {
protected:
    LocalContrast() : CPhotoStepTest(L"Image.LocalContrastTransformer", L"Image.LocalContrastParams") {}
};

TEST_F(LocalContrast, TheSettingIsReadOnEveryCall)
{
    // The height of 100 matters: a side of 99 is passed through whatever the setting, as the next
    // test shows, and then the true cases would fail.
    const auto image = MakeRandomImage(Image::C_Gray, 120, 100, 1);
    // Text -> whether the image is processed: only a stored false switches it off.
    const struct {
        const wchar_t* text;
        bool processed;
    } cases[] = { { L"false", false }, { L"true", true }, { L"0", false }, { L"", true }, { L"nonsense", true },
        { L"FALSE", false }, { L"1", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(LObj::CUnicodeString(c.text).ToUtf8());
        LObj::Test::SetSettingText(L"Image", Key, c.text);
        // The same image and transformer serve all the texts, so a setting value remembered from
        // an earlier call would show up as a wrong pointer here.
        EXPECT_EQ(Run(image.Ptr()).Ptr() != image.Ptr(), c.processed);
    }
    // With nothing stored the step is on, just as with a text that is no boolean.
    LObj::Test::ClearSetting(L"Image", Key);
    EXPECT_NE(Run(image.Ptr()).Ptr(), image.Ptr());
    // The other photo setting does not touch this one.
    LObj::Test::SetSettingText(L"Image", L"UseShadowsHighlightsPreprocessingOnPhotoImages", L"false");
    EXPECT_NE(Run(image.Ptr()).Ptr(), image.Ptr());
}

TEST_F(LocalContrast, GivenBackAsItIsBeforeTheParametersAreCastWithTheConverterAppended)
{
    const auto other = Create<Image::IShadowsHighlightsParams>(L"Image.ShadowsHighlightsParams");
    // One image per reason to pass through: bitonal although large enough, gray with a width of
    // 99, and colour with a height of 99. One short side is enough.
    const LObj::CPtr<Image::IImage> images[] = { MakeRandomImage(Image::C_BW, 300, 200, 1),
        MakeRandomImage(Image::C_Gray, 99, 500, 2), MakeRandomImage(Image::C_RGB, 500, 99, 3) };
    for (const auto& image : images) {
        for (const LObj::IObject* p : { static_cast<const LObj::IObject*>(params.Ptr()), static_cast<const LObj::IObject*>(other.Ptr()) }) {
            // A fresh chain per call, so that the list compared below holds the steps of this call
            // alone.
            const auto chain = MakeChain();
            LObj::CPtr<Image::IImage> result;
            transformer->Transform(result, image.Ptr(), p, chain.Ptr());
            EXPECT_EQ(result.Ptr(), image.Ptr());
            const int w = image->GetImageInfo()->GetWidth(), h = image->GetImageInfo()->GetHeight();
            EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity " + std::to_string(w) + "x" + std::to_string(h) });
        }
    }
    // Switched off, a wrong interface is not looked at either.
    LObj::Test::SetSettingText(L"Image", Key, L"false");
    const auto page = MakeRandomImage(Image::C_Gray, 100, 100, 4);
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, page.Ptr(), other.Ptr(), nullptr);
    EXPECT_EQ(result.Ptr(), page.Ptr());
}

TEST_F(LocalContrast, FailuresInTheirOrder)
{
    const auto image = MakeRandomImage(Image::C_Gray, 100, 100, 1);
    // The chain is shared by the first two failures: the null image must leave it empty, and the
    // null parameters must then leave exactly one step in it.
    const auto chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), chain.Ptr()), "localcontrasttransformer", 19);
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    // The converter is appended before the parameters are looked at.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, chain.Ptr()), "localcontrasttransformer", 24);
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    const auto other = Create<Image::IShadowsHighlightsParams>(L"Image.ShadowsHighlightsParams");
    // A non-null object of another interface gets past the null check and fails in the cast, which
    // reports from its own source name.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), other.Ptr(), nullptr), "errors", 148);
}

TEST_F(LocalContrast, UniformPagesMoveTowardTheTargetBrightness)
{
    // Range 0 everywhere and gain[0] = 0: g -> 255 - (((255 - g) 180 + 38 + 76 127) >> 8).
    const std::pair<uint8_t, uint8_t> gray[] = { { 0, 38 }, { 255, 218 }, { 128, 128 }, { 40, 66 } };
    for (const auto& c : gray) {
        SCOPED_TRACE(int(c.first));
        const auto image = MakeGrayImage(120, 100, std::vector<uint8_t>(120 * 100, c.first));
        EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), MakePixels(Image::C_Gray, 120, 100, c.second));
    }
    // White in colour: its ink 0 becomes 38, so every channel falls by 38.
    const auto white = MakeRGBImage(100, 130, std::vector<uint8_t>(3 * 100 * 130, 255));
    EXPECT_SAME_PIXELS(ReadPixels(Run(white.Ptr()).Ptr()), MakePixels(Image::C_RGB, 100, 130, 217));
}

TEST_F(LocalContrast, ColourTakesTheChangeOfItsGrayForm)
{
    params->SetMaxRadius(9);
    params->SetMeanWeight(30);
    const auto image = MakeRandomImage(Image::C_RGB, 140, 110, 7);
    const auto gray = GrayForm(image.Ptr());
    // The colour source, its gray form, and that gray form after the same transformer with the
    // same parameters. The reference carries the difference between the last two over to the
    // first.
    const CPixels c = ReadPixels(image.Ptr()), o = ReadPixels(gray.Ptr()), p = ReadPixels(Run(gray.Ptr()).Ptr());
    const CPixels expected = PhotoToneReference::GrayChangeInColour(c, o, p);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), expected);
}

TEST_F(LocalContrast, StripsInAnyOrderGiveTheSameRows)
{
    // Radius 85 exceeds half of either side of the 150 x 104 image, radius 4 is far below it. The
    // radius also seeds the image, so the two rounds use different pixels.
    for (const int maxRadius : { 85, 4 }) {
        params->SetMaxRadius(maxRadius);
        const auto image = MakeRandomImage(Image::C_Gray, 150, 104, unsigned(maxRadius));
        const CPixels whole = ExpectStripInvariant(image.Ptr(), Runner());
        EXPECT_EQ(whole.Colority, Image::C_Gray);
    }
}

TEST_F(LocalContrast, ParametersDefaultsSettersAndArchive)
{
    EXPECT_EQ(params->GetMaxRadius(), 85);
    EXPECT_EQ(params->GetTargetRange(), 255);
    EXPECT_EQ(params->GetMeanWeight(), 76);
    EXPECT_EQ(params->GetTargetBrightness(), 127);
    EXPECT_EQ(params->GetRangeThreshold(), 90);
    EXPECT_EQ(params->GetNoiseFactor(), 100);
    // Stored unchecked, in field order after the version.
    params->SetMaxRadius(-1);
    params->SetTargetRange(INT_MAX);
    params->SetMeanWeight(INT_MIN);
    params->SetTargetBrightness(3);
    params->SetRangeThreshold(0);
    params->SetNoiseFactor(-7);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // Six 32-bit fields take 24 bytes. Comparing the tail of the archive leaves the length of the
    // version in front of them open.
    ASSERT_GE(bytes.size(), 24u);
    const int32_t fields[] = { -1, INT_MAX, INT_MIN, 3, 0, -7 };
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 24, fields, 24), 0);
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_FALSE(loaded.IsNull());
    // Equal archives cover the fields that have no getter check below.
    EXPECT_EQ(SerializeBytes(loaded.Ptr()), bytes);
    EXPECT_EQ(loaded->GetTargetRange(), INT_MAX);
    EXPECT_EQ(loaded->GetMeanWeight(), INT_MIN);
    EXPECT_EQ(loaded->GetNoiseFactor(), -7);
}

} // namespace
