// Shadows and highlights through the loader: a per-pixel reference from the masks (equal and different radii,
// gray and colour; the worked pixels on given masks are the unit test's), black and white kept, the mark and what it leaves alone, the range checks in their order, the setting, what comes
// back as it is with the converter appended, strips in any order, and the parameters' archive.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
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

// Compares the shadows and highlights transformer with a reference built from separately run
// steps: gray conversion, one Gauss smoothing per radius, the per-pixel correction, and for colour
// the transfer of the gray change to the channels. A processed image carries a metadata entry
// under this key, and its presence makes a later run return the image itself. Further tests cover
// the order of the range checks, the ways an image is passed through, and the archive. Tests that
// reuse one chain or one parameter object build on what their earlier calls left there.
const wchar_t* const Mark = L"wasShadowsHighlightsApplied";

class ShadowsHighlights : public CPhotoStepTest<Image::IShadowsHighlightsParams> {
protected:
    ShadowsHighlights() : CPhotoStepTest(L"Image.ShadowsHighlightsTransformer", L"Image.ShadowsHighlightsParams") {}

    // The six fields in field order.
    void SetFields(int shadowsRadius, int shadowsWidth, int shadowsAmount, int highlightsRadius, int highlightsWidth,
        int highlightsAmount)
    {
        // Values are stored as given; the ranges are tested when an image is transformed, which
        // lets the range test put in bad ones.
        params->SetShadowsRadius(shadowsRadius);
        params->SetShadowsToneWidth(shadowsWidth);
        params->SetShadowsAmount(shadowsAmount);
        params->SetHighlightsRadius(highlightsRadius);
        params->SetHighlightsToneWidth(highlightsWidth);
        params->SetHighlightsAmount(highlightsAmount);
    }
};

bool Marked(const Image::IImage* image)
{
    const Image::IImageMetadata* metadata = image->GetImageInfo()->GetMetadata();
    // An image without entries may have no metadata object at all, so that is tested first. The
    // value of the entry plays no part.
    return metadata != nullptr && metadata->FindEntry(Mark) != nullptr;
}

LObj::CPtr<Image::IImage> WithEntry(const Image::IImage* image, const wchar_t* key, const Image::IMetadataEntry* entry)
{
    return Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")->SetMetadataEntry(image, key, entry);
}

CPixels Smoothed(const Image::IImage* image, double sigma)
{
    const auto p = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    // The radius of a tone correction is handed over directly as the sigma of the smoothing.
    p->SetSigma(sigma);
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(L"Image.GaussSmoothingTransformer")->Transform(result, image, p.Ptr(), nullptr);
    return ReadPixels(result.Ptr());
}

// The correction of the source from its gray form's two masks, then for colour the gray change in every channel.
CPixels Reference(const Image::IImage* source, const Image::IShadowsHighlightsParams* p)
{
    // The masks are taken from the gray form also when the source is in colour, so there is one
    // shadows mask and one highlights mask and none per channel.
    const auto gray = GrayForm(source);
    const CPixels g = ReadPixels(gray.Ptr());
    const CPixels a = Smoothed(gray.Ptr(), p->GetShadowsRadius());
    const CPixels b = Smoothed(gray.Ptr(), p->GetHighlightsRadius());
    const CPixels corrected = PhotoToneReference::ShadowsHighlights(g, a, b, p->GetShadowsToneWidth(),
        p->GetShadowsAmount(), p->GetHighlightsToneWidth(), p->GetHighlightsAmount());
    if (source->GetColority() == Image::C_Gray) {
        return corrected;
    }
    // Takes the source's channels and the gray values before and after the correction; the
    // difference of the gray pair is what reaches the channels.
    return PhotoToneReference::GrayChangeInColour(ReadPixels(source), g, corrected);
}

TEST_F(ShadowsHighlights, MatchesTheRuleFromTheMasksAndIsMarked)
{
    const struct {
        // The rows mix equal and different radii, the smallest width 1, a shadows amount of 0
        // beside a live highlights amount, and amounts up to 100000, where the result depends on
        // how large products and clamping are handled.
        int colority, shadowsRadius, shadowsWidth, shadowsAmount, highlightsRadius, highlightsWidth, highlightsAmount;
    } cases[] = { { Image::C_Gray, 60, 100, 40, 60, 100, 40 }, { Image::C_Gray, 3, 20, 90, 11, 70, 15 },
        { Image::C_RGB, 60, 100, 40, 60, 100, 40 }, { Image::C_RGB, 2, 1, 0, 5, 100, 200 },
        { Image::C_Gray, 4, 50, 5000, 4, 50, 100000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colority " << c.colority << " radii " << c.shadowsRadius << ", "
                                        << c.highlightsRadius << " amounts " << c.shadowsAmount << ", " << c.highlightsAmount);
        SetFields(c.shadowsRadius, c.shadowsWidth, c.shadowsAmount, c.highlightsRadius, c.highlightsWidth,
            c.highlightsAmount);
        const auto image = MakeRandomImage(c.colority, 61, 37, unsigned(c.shadowsRadius * 13 + c.colority));
        // Computed from the source and the parameters without calling the transformer under test.
        const CPixels expected = Reference(image.Ptr(), params.Ptr());
        const auto result = Run(image.Ptr());
        EXPECT_TRUE(Marked(result.Ptr()));
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
        // Whole image and strips are held against the same expected pixels, so an error shared by
        // both ways of reading would still show.
        EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), expected);
    }
}

TEST_F(ShadowsHighlights, BlackStaysBlackAndWhiteStaysWhite)
{
    // The lift is proportional to the pixel's brightness, the drop to its ink, whatever the masks.
    params->SetShadowsRadius(2);
    params->SetShadowsAmount(1000);
    params->SetHighlightsAmount(1000);
    CPixels page = ReadPixels(MakeRandomImage(Image::C_Gray, 50, 30, 9).Ptr());
    // Gray has one byte per pixel, so every third pixel is forced: index 0 to 0, 3 to 255, 6 to 0
    // and so on. The pixels between stay random and keep the masks uneven.
    for (size_t i = 0; i < page.Data.size(); i += 3) {
        page.Data[i] = i % 2 == 0 ? 0 : 255;
    }
    const CPixels result = ReadPixels(Run(ImageFromPixels(page).Ptr()).Ptr());
    for (size_t i = 0; i < page.Data.size(); i += 3) {
        ASSERT_EQ(result.Data[i], page.Data[i]) << i;
    }
}

TEST_F(ShadowsHighlights, TheMarkLeavesTreatedImagesAlone)
{
    const auto image = MakeRandomImage(Image::C_RGB, 40, 30, 5);
    // Starting without metadata, the entry found after the run must come from the transformer.
    ASSERT_EQ(image->GetImageInfo()->GetMetadata(), nullptr);
    const auto first = Run(image.Ptr());
    ASSERT_NE(first.Ptr(), image.Ptr());
    EXPECT_TRUE(Marked(first.Ptr()));
    // The second run hands back the very same object, so the correction is not applied twice.
    EXPECT_EQ(Run(first.Ptr()).Ptr(), first.Ptr());
    // Any value under the key marks; another key does not.
    for (const auto& entry : { MakeInt64Entry(0), MakeStringEntry(L"no") }) {
        const auto marked = WithEntry(image.Ptr(), Mark, entry.Ptr());
        EXPECT_EQ(Run(marked.Ptr()).Ptr(), marked.Ptr());
    }
    // An entry under another key does not stop the correction, and it is still there in the result
    // beside the new mark.
    const auto photo = WithEntry(image.Ptr(), L"isPhoto", MakeInt64Entry(1).Ptr());
    const auto treated = Run(photo.Ptr());
    EXPECT_TRUE(Marked(treated.Ptr()));
    EXPECT_NE(treated->GetImageInfo()->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
}

TEST_F(ShadowsHighlights, ZeroAmountsGiveTheSourceUnmarkedOneZeroAmountStillMarks)
{
    const auto image = MakeRandomImage(Image::C_Gray, 40, 30, 6);
    params->SetShadowsAmount(0);
    params->SetHighlightsAmount(0);
    // Pointer equality also shows that no mark was added, since the source has none.
    EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
    // One amount above zero is enough for a full run, although the shadows part then changes
    // nothing.
    params->SetHighlightsAmount(25);
    const auto result = Run(image.Ptr());
    EXPECT_TRUE(Marked(result.Ptr()));
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(image.Ptr(), params.Ptr()));
}

TEST_F(ShadowsHighlights, RangesCheckedInTheirOrderAlsoWithBothAmountsZero)
{
    const auto image = MakeRandomImage(Image::C_Gray, 20, 20, 1);
    // Every field of a case set at once; the first failing check in the order is the one reported.
    const struct {
        // The order the rows establish is: both radii at least 1, both amounts not negative, then
        // both widths from 1 to 100, shadows before highlights in each pair. In row 3 the radii
        // are valid and the shadows amount of -1 is reported at 53, ahead of the widths of 0. Rows
        // 5 to 8 have two zero amounts and still fail, so the checks come before the shortcut for
        // zero amounts.
        int shadowsRadius, shadowsWidth, shadowsAmount, highlightsRadius, highlightsWidth, highlightsAmount, line;
    } cases[] = {
        { 0, 0, -1, 0, 0, -1, 51 },
        { 1, 0, -1, 0, 0, -1, 52 },
        { 1, 0, -1, 1, 0, -1, 53 },
        { 1, 0, 0, 1, 0, -1, 54 },
        { 1, 0, 0, 1, 0, 0, 55 },
        { 1, 101, 0, 1, 0, 0, 55 },
        { 1, 100, 0, 1, 0, 0, 56 },
        { 1, 1, 0, 1, 101, 0, 56 },
        { 1, 1, 5, INT_MIN, 1, 0, 52 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SetFields(c.shadowsRadius, c.shadowsWidth, c.shadowsAmount, c.highlightsRadius, c.highlightsWidth,
            c.highlightsAmount);
        EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "shadowshighlightstransformer", c.line);
    }
    // The last row left the highlights radius at INT_MIN and the shadows amount at 5. With these
    // two mended the fields are valid and both amounts are zero, so the source comes back.
    params->SetHighlightsRadius(1);
    params->SetShadowsAmount(0);
    EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
}

TEST_F(ShadowsHighlights, GivenBackAsItIsWithTheConverterAppendedAndFailures)
{
    const auto bitonal = MakeRandomImage(Image::C_BW, 30, 20, 1);
    const auto gray = MakeRandomImage(Image::C_Gray, 30, 20, 2);
    // The wrong interface does no harm as long as the image is passed through, because the cast
    // comes later.
    const auto other = Create<Image::ILocalContrastParams>(L"Image.LocalContrastParams");
    const auto chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, bitonal.Ptr(), other.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), bitonal.Ptr());
    LObj::Test::SetSettingText(L"Image", L"UseShadowsHighlightsPreprocessingOnPhotoImages", L"false");
    transformer->Transform(result, gray.Ptr(), other.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), gray.Ptr());
    // The local contrast's setting is the other one.
    LObj::Test::SetSettingText(L"Image", L"UseShadowsHighlightsPreprocessingOnPhotoImages", L"no bool");
    LObj::Test::SetSettingText(L"Image", L"UseLocalContrastPreprocessingOnPhotoImages", L"false");
    EXPECT_TRUE(Marked(Run(gray.Ptr(), chain.Ptr()).Ptr()));
    // One step for each of the three calls so far: bitonal, switched off, and processed.
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>(3, "identity 30x20"));
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), chain.Ptr()), "shadowshighlightstransformer", 24);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, chain.Ptr()), "shadowshighlightstransformer", 29);
    // The null image added nothing and the null parameters added one, so the converter is appended
    // between those two checks.
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 4u);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
}

TEST_F(ShadowsHighlights, ParametersDefaultsAndArchive)
{
    EXPECT_EQ(params->GetShadowsRadius(), 60);
    EXPECT_EQ(params->GetShadowsToneWidth(), 100);
    EXPECT_EQ(params->GetShadowsAmount(), 40);
    EXPECT_EQ(params->GetHighlightsRadius(), 60);
    EXPECT_EQ(params->GetHighlightsToneWidth(), 100);
    EXPECT_EQ(params->GetHighlightsAmount(), 40);
    // Values the transformer would refuse, such as width 101 or amount -3, are still stored and
    // archived unchanged.
    SetFields(7, 0, -3, INT_MAX, 101, INT_MIN);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    ASSERT_GE(bytes.size(), 24u);
    const int32_t fields[] = { 7, 0, -3, INT_MAX, 101, INT_MIN };
    // The six integers are the last 24 bytes, in the order of SetFields.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 24, fields, 24), 0);
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_FALSE(loaded.IsNull());
    EXPECT_EQ(SerializeBytes(loaded.Ptr()), bytes);
    EXPECT_EQ(loaded->GetHighlightsAmount(), INT_MIN);
    EXPECT_EQ(loaded->GetShadowsToneWidth(), 0);
}

} // namespace
