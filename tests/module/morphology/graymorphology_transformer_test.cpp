// Gray morphology through the loader: the nine operations against the reference on gray and RGB, whatever
// strips and row order; the hand-worked single-pixel and flat cases; bitonal images; the parameters and their
// archive; bad input.
#include <cstring>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "igraymorphologyparams.h"
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/morphology_reference.h"

using namespace TestSupport;

namespace {

// Checks gray morphology against an independent reference and against images small enough to work
// out by hand, then the archive of its parameters and the errors it reports. Set writes operation,
// radius and direction together, so a case inherits none of them from the one before; Run or the
// strip comparison then uses the fixture's params. Gray pixels hold ink, 255 being the darkest,
// while RGB bytes hold brightness, so the same full ink is expected as 255 in one and 0 in the
// other.
class GrayMorphology : public CTransformerTest<Image::IGrayMorphologyParams> {
protected:
    GrayMorphology() : CTransformerTest(L"Image.GrayMorphologyTransformer", L"Image.GrayMorphologyParams") {}

    // The operation comes as a plain int and is cast unchecked, which lets the tests pass 0, 10 or
    // -1. The setters accept such values; serializing or running reports them.
    void Set(int operation, int radius, int direction)
    {
        params->SetOperation(static_cast<Image::TGrayMorphologyOperation>(operation));
        params->SetRadius(radius);
        params->SetDirection(direction);
    }
};

const wchar_t* const archiveName = L"morphology archive";

} // namespace

TEST_F(GrayMorphology, NineOperationsLikeTheReference)
{
    unsigned seed = 4;
    for (int colority : { 1, 2 }) {
        for (int operation = 1; operation <= 9; ++operation) {
            // Pairs of radius and direction. Together with 2 colorities and 9 operations they make
            // 54 cases, and the growing seed gives each its own image.
            for (const auto& c : { std::make_pair(1, 0), std::make_pair(2, 1), std::make_pair(3, 2) }) {
                SCOPED_TRACE(testing::Message() << "colority " << colority << ", operation " << operation
                                                << ", radius " << c.first << ", direction " << c.second);
                const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 23, 17, seed++);
                Set(operation, c.first, c.second);
                // The pixels returned by the strip comparison go straight to the reference check,
                // so one call covers both independence from the strips and correct values.
                const CPixels result = ExpectStripInvariant(image.Ptr(), Runner());
                EXPECT_SAME_PIXELS(result, MorphologyReference::Transform(ReadPixels(image.Ptr()), operation, c.first, c.second));
            }
        }
    }
}

TEST_F(GrayMorphology, SinglePixelAndFlatImages)
{
    // 5 x 5, ink 200 at the centre, radius 1.
    CPixels dot = MakePixels(1, 5, 5, 0);
    dot.At(2, 2) = 200;
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(dot);
    // Builds the 3 x 3 square around the centre, columns and rows 1 to 3, which is as far as
    // radius 1 carries the dot.
    const auto block = [](uint8_t inside, uint8_t outside) {
        CPixels p = MakePixels(1, 5, 5, outside);
        for (int y = 1; y <= 3; ++y) {
            for (int x = 1; x <= 3; ++x) {
                p.At(x, y) = inside;
            }
        }
        return p;
    };
    Set(1, 1, 0);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), block(200, 0));
    // The result fits 255 minus the difference of dilation and erosion: in the square the dilation
    // is 200 and the erosion 0, so 255 - 200 = 55. The centre reads 55 as well, so the source's
    // own 200 is not what is subtracted.
    Set(5, 1, 0);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), block(55, 255));
    Set(9, 1, 0);
    CPixels whiteTopHat = MakePixels(1, 5, 5, 255);
    whiteTopHat.At(2, 2) = 55;
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), whiteTopHat);
    // Dilating the dot and then eroding it gives the dot back, so the difference from the source
    // is 0 and the whole page reads 255.
    Set(8, 1, 0);
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), MakePixels(1, 5, 5, 255));
    // Rows only: a run of 2r + 1.
    Set(1, 2, 1);
    CPixels run = MakePixels(1, 5, 5, 0);
    // Radius 2 gives a run of 5, exactly the image's width, so row 2 fills from edge to edge while
    // the other rows stay 0.
    for (int x = 0; x < 5; ++x) {
        run.At(x, 2) = 200;
    }
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), run);
    // Every difference of a flat image is 255, ink: RGB bytes 0.
    for (int operation = 5; operation <= 9; ++operation) {
        for (int colority : { 1, 2 }) {
            Set(operation, 3, 0);
            const LObj::CPtr<Image::IImage> flat = ImageFromPixels(MakePixels(colority, 9, 7, 77));
            EXPECT_SAME_PIXELS(ReadPixels(Run(flat.Ptr()).Ptr()), MakePixels(colority, 9, 7, colority == 1 ? 255 : 0));
        }
    }
    // A red pixel on white, dilated: green and blue ink spread, red ink stays 0.
    CPixels red = MakePixels(2, 3, 3, 255);
    // Bytes 0 and 1 are blue and green, byte 2 is red. More ink means a lower byte, so the
    // dilation spreads the zeros; radius 1 from the centre reaches all nine pixels.
    red.At(1, 1, 0) = 0;
    red.At(1, 1, 1) = 0;
    Set(1, 1, 0);
    CPixels reddened = MakePixels(2, 3, 3, 255);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            reddened.At(x, y, 0) = 0;
            reddened.At(x, y, 1) = 0;
        }
    }
    EXPECT_SAME_PIXELS(ReadPixels(Run(ImageFromPixels(red).Ptr()).Ptr()), reddened);
}

TEST_F(GrayMorphology, BitonalImagesComeBackThemselves)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, bw.Ptr(), params.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> grayChain = MakeChain();
    // The default radius of 10 is larger than either side of this image, so the window reaches
    // past the edges and the run must still succeed.
    transformer->Transform(result, MakeRandomImage(1, 6, 4, 1).Ptr(), params.Ptr(), grayChain.Ptr());
    EXPECT_EQ(DescribeSteps(grayChain.Ptr()), std::vector<std::string>{ "identity 6x4" });
}

TEST_F(GrayMorphology, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetOperation(), Image::GMO_Dilation);
    EXPECT_EQ(params->GetRadius(), 10);
    EXPECT_EQ(params->GetDirection(), 0);
    Set(7, 300, 2);
    // Version 1, operation 7, the radius in four bytes with the low one first (44 + 1 * 256 =
    // 300), and direction 2 in the last byte.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 1, 7, 44, 1, 0, 0, 2 }));
    const LObj::CPtr<Image::IGrayMorphologyParams> back = RoundTrip(params.Ptr());
    EXPECT_EQ(back->GetOperation(), 7);
    EXPECT_EQ(back->GetRadius(), 300);
    EXPECT_EQ(back->GetDirection(), 2);
    // Direction and radius load unchecked; the operation must be 1 ... 9.
    DeserializeBytes(params.Ptr(), { 1, 9, 0, 0, 0, 0, 3 }, archiveName);
    EXPECT_EQ(params->GetRadius(), 0);
    EXPECT_EQ(params->GetDirection(), 3);
    for (uint8_t operation : { 0, 10 }) {
        EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 1, operation, 1, 0, 0, 0, 0 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    }
    // Version 0 gives no layout of these fields.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 1, 1, 0, 0, 0, 0 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    // A version above 1 has its own error code, unlike version 0, which counts as a damaged
    // archive.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 2, 1, 1, 0, 0, 0, 0 }, archiveName), L"ERR_BAD_ARCHIVE_VERSION", archiveName);
    // Storing an operation outside 1 ... 9.
    for (int operation : { 0, 10, -1 }) {
        Set(operation, 1, 0);
        EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "graymorphologyparams", 31);
    }
}

TEST_F(GrayMorphology, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 12, 9, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 12, 9, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "graymorphologytransformer", 34);
    // Null parameters come before the colority.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeBWImage({ "#." }).Ptr(), nullptr, nullptr), "graymorphologytransformer", 35);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "graymorphologytransformer", 35);
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    for (int operation : { 0, 10 }) {
        Set(operation, 1, 0);
        EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "graymorphologytransformer", 158);
        EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "graymorphologytransformer", 158);
    }
    // The operation is valid from here on, so the error has to come from the filter and not from
    // the operation check above.
    Set(1, 1, 3);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "minmaxfilter", 48);
    Set(2, 1, 3);
    EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "minmaxfilter", 87);
    Set(1, 0, 0);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "minmaxfilter", 17);
    // 1 x N and N x 1 lines.
    Set(5, 2, 0);
    for (const CSize size : { CSize(1, 9), CSize(9, 1) }) {
        const LObj::CPtr<Image::IImage> line = MakeRandomImage(1, size.Width, size.Height, 2);
        EXPECT_SAME_PIXELS(ReadPixels(Run(line.Ptr()).Ptr()), MorphologyReference::Transform(ReadPixels(line.Ptr()), 5, 2, 0));
    }
}
