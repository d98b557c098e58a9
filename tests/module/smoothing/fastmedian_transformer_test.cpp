// The fast median transformer through the loader: sorted windows whatever strips and row order, the chain left
// untouched, the radius and its archive, bad input.
#include <cstring>
#include <gtest/gtest.h>
#include "ifastmediantransformerparams.h"
#include "igausssmoothingparams.h"
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/boxsmooth_reference.h"

using namespace TestSupport;

namespace {

// Runs the fast median on gray images and compares each result with a reference that is given the
// same pixels and radius. The radius lives in the fixture's shared params and starts at an
// unusable 0, so a test has to set it before Run can succeed. It is checked in two places: the
// setter refuses a bad value, while an archive can carry one in, leaving the filter to refuse it
// at run time.
class FastMedianTransformer : public CTransformerTest<Image::IFastMedianTransformerParams> {
protected:
    FastMedianTransformer() : CTransformerTest(L"Image.FastMedianTransformer", L"Image.FastMedianTransformerParams") {}
};

const wchar_t* const archiveName = L"median archive";

} // namespace

TEST_F(FastMedianTransformer, SortedWindowsWhateverTheStrips)
{
    // Small sides are deliberate, since the window may reach past the image. With width 8 and
    // radius 6, column 3 looks from -3 to 9 while the columns run from 0 to 7; with height 3 and
    // radius 2, every row looks beyond the top or bottom.
    const struct {
        int width, height, radius;
    } cases[] = { { 40, 23, 1 }, { 3, 9, 1 }, { 37, 20, 2 }, { 50, 3, 2 }, { 29, 33, 3 }, { 8, 12, 6 } };
    unsigned seed = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", radius " << c.radius);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, c.width, c.height, seed++);
        params->SetRadius(c.radius);
        const CPixels result = ExpectStripInvariant(image.Ptr(), Runner());
        EXPECT_SAME_PIXELS(result, BoxSmoothReference::Median(ReadPixels(image.Ptr()), c.radius));
    }
}

TEST_F(FastMedianTransformer, LeavesTheChainUntouched)
{
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    params->SetRadius(1);
    Run(MakeRandomImage(1, 12, 8, 1).Ptr(), chain.Ptr());
    // The median appends nothing, not even an identity step, so a caller's chain must not count on
    // one step per transformer.
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(12, 8), params.Ptr(), size));
    EXPECT_EQ(size, CSize(12, 8));
}

TEST_F(FastMedianTransformer, RadiusAndItsArchive)
{
    EXPECT_EQ(params->GetRadius(), 0);
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 12, 8, 2);
    // A new parameter object has no valid radius yet.
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "fastmedianfilter", 21);
    // Zero is the initial value but cannot be set, so once a radius has been accepted the setter
    // offers no way back to the unset state.
    for (int bad : { 0, -1 }) {
        EXPECT_INTERNAL_ERROR(params->SetRadius(bad), "fastmediantransformerparams", 29);
    }
    params->SetRadius(4);
    // One version byte and then the radius as four bytes, lowest first; the loads below patch the
    // radius at byte 1.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 0, 4, 0, 0, 0 }));
    EXPECT_EQ(RoundTrip(params.Ptr())->GetRadius(), 4);
    // Loaded unchecked: the filter refuses.
    for (const int32_t radius : { 0, -7 }) {
        std::vector<uint8_t> bytes{ 0, 0, 0, 0, 0 };
        std::memcpy(bytes.data() + 1, &radius, 4);
        DeserializeBytes(params.Ptr(), bytes, archiveName);
        EXPECT_EQ(params->GetRadius(), radius);
        EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "fastmedianfilter", 21);
    }
    // The first archive differs from a good one in its version only; the second has a good version
    // and ends inside the radius.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 1, 1, 0, 0, 0 }, archiveName), L"ERR_BAD_ARCHIVE_VERSION", archiveName);
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 1 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
}

TEST_F(FastMedianTransformer, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    // The radius is made valid so that each refusal below comes from the one thing its call gets
    // wrong.
    params->SetRadius(1);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "fastmediantransformer", 31);
    // Null parameters and parameters of another type end in the same report; only the null image
    // has a check in the transformer.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 148);
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // Gray is the only colority accepted. A bitonal image is refused like an RGB one, not handed
    // back.
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(2, 20, 10, 1).Ptr()), "fastmedianfilter", 19);
    EXPECT_INTERNAL_ERROR(Run(MakeBWImage({ "#.#", ".#." }).Ptr()), "fastmedianfilter", 19);
    // Height 1 at radius 1; a line one pixel wide is filtered.
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(1, 30, 1, 1).Ptr()), "fastmedianfilter", 20);
    // This is the refused 30 x 1 image turned on its side: height has a minimum at radius 1, but
    // width does not.
    const LObj::CPtr<Image::IImage> column = MakeRandomImage(1, 1, 30, 1);
    EXPECT_SAME_PIXELS(ReadPixels(Run(column.Ptr()).Ptr()), BoxSmoothReference::Median(ReadPixels(column.Ptr()), 1));
}
