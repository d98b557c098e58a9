// The averaging transformer through the loader: gray and RGB against window sums, inside regions or not,
// whatever strips and row order; the images that come back as themselves; the parameters and their archive;
// bad input.
#include <cstring>
#include <gtest/gtest.h>
#include "iaveragingparams.h"
#include "igausssmoothingparams.h"
#include "support/regioncases.h"
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/boxsmooth_reference.h"

using namespace TestSupport;

namespace {

// Compares averaging output with a plain reference, Expected, which smooths the whole image and
// then restores the source wherever the mask is clear. The tests set window and region on the
// fixture's shared params and then call Run or Runner, so a value set for one case stays in force
// until it is set again. Two signs tell the outcomes apart: a null writer marks the lazy image
// made for a region, and pointer equality marks a source handed back unsmoothed. Archive tests
// write raw bytes past the setter's check to reach the filter's own refusals.
class AveragingTransformer : public CTransformerTest<Image::IAveragingParams> {
protected:
    AveragingTransformer() : CTransformerTest(L"Image.AveragingTransformer", L"Image.AveragingParams") {}
};

// The smoothed pixels inside the mask, the source's outside.
CPixels Expected(const CPixels& source, int window, const CPixels& mask)
{
    // The whole image is smoothed before the mask is applied, so a pixel just inside the region
    // still averages neighbours from outside it. The mask chooses which results are kept, not
    // which samples are summed.
    CPixels expected = BoxSmoothReference::Smooth(source, window, window);
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            if (mask.At(x, y) == 0) {
                for (int c = 0; c < source.Channels(); ++c) {
                    expected.At(x, y, c) = source.At(x, y, c);
                }
            }
        }
    }
    return expected;
}

// Given to each load and expected back as the argument of the archive errors.
const wchar_t* const archiveName = L"averaging archive";

} // namespace

TEST_F(AveragingTransformer, SmoothsInsideTheRegionWhateverTheStrips)
{
    // Each window fits both sides, the tightest being 7 in 29 x 33 and 21 in 45 x 41. A larger one
    // would give the source back and nothing would be smoothed.
    const struct {
        int colority, width, height, window;
    } cases[] = { { 1, 40, 23, 3 }, { 2, 37, 20, 3 }, { 1, 64, 30, 5 }, { 2, 29, 33, 7 }, { 1, 45, 41, 21 } };
    unsigned seed = 7;
    for (const auto& c : cases) {
        // The region list is made once, from the seed as it stands here; the images below then
        // advance the seed, so no two region cases share pixels.
        for (const CRegionCase& region : RegionCases(c.width, c.height, seed)) {
            SCOPED_TRACE(testing::Message() << c.colority << ": " << c.width << " x " << c.height << ", window "
                                            << c.window << ", " << region.Name);
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(c.colority, c.width, c.height, seed++);
            params->SetWindowSize(c.window);
            // The region may be null here, which also clears the one left in params by the
            // previous case.
            params->SetRegion(region.Region.Ptr());
            const CPixels result = ExpectStripInvariant(image.Ptr(), Runner());
            const CPixels mask = RegionMask(region.Region.Ptr(), c.width, c.height);
            EXPECT_SAME_PIXELS(result, Expected(ReadPixels(image.Ptr()), c.window, mask));
            // A region makes a lazy image over the smoothed copy; none gives the copy itself.
            EXPECT_EQ(Run(image.Ptr())->GetWriter() == nullptr, region.Region != nullptr);
        }
    }
}

TEST_F(AveragingTransformer, AWholeImageRegionIsNoRegion)
{
    for (int colority : { 1, 2 }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 31, 17, 3);
        params->SetWindowSize(5);
        // The plain result has to be made before the region is set, because both runs read the
        // same params.
        const LObj::CPtr<Image::IImage> plain = Run(image.Ptr());
        params->SetRegion(MakeRectRegion(LObj::CRect(0, 0, 31, 17)).Ptr());
        const LObj::CPtr<Image::IImage> whole = Run(image.Ptr());
        // The pixels match those of the plain result, yet the full rectangle is not reduced to the
        // no-region case: the image is still the lazy one, without a writer.
        EXPECT_EQ(whole->GetWriter(), nullptr);
        EXPECT_SAME_PIXELS(ReadPixelsBackwards(whole.Ptr()), ReadPixels(plain.Ptr()));
        // Without this the RGB round would make its plain image with the region still set.
        params->SetRegion(nullptr);
    }
}

TEST_F(AveragingTransformer, ImagesItCannotSmoothComeBackThemselves)
{
    // Bitonal: whatever the parameter object, and the chain still gets its identity step.
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#..#", ".##..#.", "......#" });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    // Null parameters are accepted only because the image is bitonal; gray and RGB images are
    // refused for them in BadInputIsReported.
    transformer->Transform(result, bw.Ptr(), nullptr, chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 7x3" });
    EXPECT_EQ(Run(bw.Ptr()).Ptr(), bw.Ptr());
    // Smaller than the window in either direction.
    params->SetWindowSize(7);
    // One size fails on width, one on height and one on both, each by at least one pixel against
    // the window of 7.
    for (const CSize size : { CSize(5, 20), CSize(20, 6), CSize(6, 6) }) {
        for (int colority : { 1, 2 }) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, size.Width, size.Height, 2);
            EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
        }
    }
    // A side equal to the window is large enough: 7 x 7 at window 7 lies one pixel past the 6 x 6
    // that came back above.
    EXPECT_NE(Run(MakeRandomImage(1, 7, 7, 2).Ptr())->GetWriter(), nullptr);
}

TEST_F(AveragingTransformer, ChannelsAreSmoothedApart)
{
    // One channel carries a pattern, the others are flat: only that channel changes.
    CPixels pixels = MakePixels(2, 6, 5, 40);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The largest value is 5 * 50 = 250, so the ramp never wraps in a byte.
            pixels.At(x, y, 1) = static_cast<uint8_t>(x * 50);
        }
    }
    const CPixels result = ReadPixels(Run(ImageFromPixels(pixels).Ptr()).Ptr());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(result.At(x, y, 0), 40);
            EXPECT_EQ(result.At(x, y, 2), 40);
            // All rows are alike, so the 3 x 3 sum is three times the sum of one row. The max and
            // min repeat the edge column outside the image, and adding 4 before dividing by 9
            // rounds to nearest. At x = 0 the row gives 0 + 0 + 50, so (150 + 4) / 9 = 17; at x =
            // 5 it gives 200 + 250 + 250, so (2100 + 4) / 9 = 233.
            EXPECT_EQ(result.At(x, y, 1), (3 * (50 * std::max(0, x - 1) + 50 * x + 50 * std::min(5, x + 1)) + 4) / 9);
        }
    }
}

TEST_F(AveragingTransformer, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetWindowSize(), 3);
    EXPECT_EQ(params->GetRegion(), nullptr);
    // A window must be odd and at least 3, so 1 is refused in spite of being odd. The getter then
    // shows that a refused value leaves the old one in place.
    for (int bad : { 4, 1, 0, -3, 2 }) {
        EXPECT_INTERNAL_ERROR(params->SetWindowSize(bad), "averagingparams", 38);
        EXPECT_EQ(params->GetWindowSize(), 3);
    }
    // One version byte, one zero byte for the absent region, then the window as four bytes, lowest
    // first. The hand-made archives below depend on this layout.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 0, 0, 3, 0, 0, 0 }));
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(2, 1, 9, 4));
    params->SetRegion(region.Ptr());
    // The params keep the region object they were given, not a copy of it.
    EXPECT_EQ(params->GetRegion().Ptr(), region.Ptr());
    params->SetWindowSize(65);
    const LObj::CPtr<Image::IAveragingParams> back = RoundTrip(params.Ptr());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWindowSize(), 65);
    // The loaded region is another object, so the shapes are compared as drawn. The frame is
    // larger than the region on each side, so a shifted or grown edge would show.
    EXPECT_EQ(RegionArt(back->GetRegion().Ptr(), LObj::CRect(0, 0, 10, 5)), RegionArt(region.Ptr(), LObj::CRect(0, 0, 10, 5)));

    // Loading checks no window: an even or small one fails in the filter, unless the source comes back first.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 12, 10, 4);
    // The image is 12 x 10. Windows 14 and 11 exceed its height and return the source, even though
    // 14 is even. Of those that reach the filter, parity is tested first: 0 is reported like 4,
    // while 1 and -5 are odd and fail as too small.
    const struct {
        int32_t window;
        int line; // 0: the source comes back
    } loaded[] = { { 4, 25 }, { 0, 25 }, { 1, 27 }, { -5, 27 }, { 14, 0 }, { 11, 0 } };
    for (const auto& c : loaded) {
        SCOPED_TRACE(c.window);
        std::vector<uint8_t> bytes{ 0, 0, 0, 0, 0, 0 };
        // The window starts at byte 2, after the version and the null region.
        std::memcpy(bytes.data() + 2, &c.window, 4);
        DeserializeBytes(params.Ptr(), bytes, archiveName);
        EXPECT_EQ(params->GetWindowSize(), c.window);
        if (c.line == 0) {
            EXPECT_EQ(Run(image.Ptr()).Ptr(), image.Ptr());
        } else {
            EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "boxsmoothfilter", c.line);
        }
    }
    // Version and window are valid here; only the object stored in the region's place has the
    // wrong type, so the refusal must come from that.
    std::vector<uint8_t> wrongObject{ 0 };
    const std::vector<uint8_t> object = StoreObject(Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams").Ptr());
    wrongObject.insert(wrongObject.end(), object.begin(), object.end());
    wrongObject.insert(wrongObject.end(), { 3, 0, 0, 0 });
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), wrongObject, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    // The same bytes as a good archive except for the version; the next one has a good version but
    // ends inside the window.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 1, 0, 3, 0, 0, 0 }, archiveName), L"ERR_BAD_ARCHIVE_VERSION", archiveName);
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 0, 3 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
}

TEST_F(AveragingTransformer, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 20, 10, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "averagingtransformer", 29);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "averagingtransformer", 42);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), nullptr, nullptr), "averagingtransformer", 42);
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    // A null object is caught by the transformer itself, but one of another type is reported from
    // errors.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // A region one pixel beyond the right or bottom edge, or left of the image.
    for (const LObj::CRect rect : { LObj::CRect(3, 2, 21, 8), LObj::CRect(0, 0, 20, 11), LObj::CRect(-1, 0, 5, 5) }) {
        params->SetRegion(MakeRectRegion(rect).Ptr());
        EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "averagingtransformer", 95);
        EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "averagingtransformer", 95);
    }
}
