// Gaussian smoothing through the loader and the factory: the transformer against the naive reference,
// bitonal images and converter chains, the parameters and their archive form, and bad input.
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "ilevelsadjustmentparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/gauss_reference.h"

using namespace TestSupport;

namespace {

// Compares floating-point Gaussian results with a naive reference that must be told which of two
// computations to follow, depending on the image size. Tests set sigma on the fixture's params and
// call Run; where the parameter object itself is the subject, they call the transformer directly
// with null or foreign objects. Sigma is stored unchecked, so zero, negative and even non-finite
// values can be held and archived, and the tests fix what smoothing does with some of them.
// Bitonal images bypass all of this and come back as the same object.
class GaussSmoothing : public CTransformerTest<Image::IGaussSmoothingParams> {
protected:
    GaussSmoothing() : CTransformerTest(L"Image.GaussSmoothingTransformer", L"Image.GaussSmoothingParams") {}
};

TEST_F(GaussSmoothing, SmoothsGrayAndRGBLikeTheReference)
{
    // 15 x 4 and 16 x 4 lie on either side of the width limit used below, and 40 x 3 is wide
    // enough but too low. Sigmas 0 and -1 are included because the transformer takes them without
    // a report.
    const struct {
        int colority, width, height;
        double sigma;
    } cases[] = { { 1, 15, 4, 2.0 }, { 1, 16, 4, 2.0 }, { 1, 61, 19, 3.0 }, { 1, 40, 3, 8.0 }, { 2, 16, 4, 1.0 },
        { 2, 33, 10, 5.0 }, { 2, 7, 7, 0.0 }, { 1, 120, 45, -1.0 } };
    unsigned seed = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", sigma " << c.sigma);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(c.colority, c.width, c.height, seed++);
        params->SetSigma(c.sigma);
        const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
        ASSERT_NE(result, nullptr);
        // The result is a finished image with a writer, not one that makes its rows on demand.
        EXPECT_NE(result->GetWriter(), nullptr);
        // Both limits must hold: 16 x 4 counts as vector, while 15 x 4, 40 x 3 and 7 x 7 do not.
        // The reference needs the flag to reproduce the exact bytes, so it has to change together
        // with the engine's limits.
        const bool vector = c.width >= 16 && c.height >= 4;
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), GaussReference::Smooth(ReadPixels(image.Ptr()), c.sigma, vector));
    }
}

TEST_F(GaussSmoothing, LazySourcesInAnyStripsGiveTheSameResult)
{
    // The whole image is smoothed at once: source strips of any height, read in any order, give the same pixels.
    params->SetSigma(2.5);
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 70, 40, 60 + colority);
        // The flag can be a constant here, because 70 x 40 is above both size limits.
        EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), GaussReference::Smooth(ReadPixels(image.Ptr()), 2.5, true));
    }
}

TEST_F(GaussSmoothing, NewParametersSmoothAsOneTenth)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 30, 9, 2);
    EXPECT_EQ(params->GetSigma(), 0.0);
    // Run while sigma is still the initial 0; the result is then compared with that of an explicit
    // 0.1.
    const LObj::CPtr<Image::IImage> fresh = Run(image.Ptr());
    params->SetSigma(0.1);
    EXPECT_SAME_IMAGE(fresh.Ptr(), Run(image.Ptr()).Ptr());
    // Stored as given, unchecked.
    for (double sigma : { -4.0, 1e6, std::numeric_limits<double>::infinity() }) {
        params->SetSigma(sigma);
        EXPECT_EQ(params->GetSigma(), sigma);
    }
}

TEST_F(GaussSmoothing, BitonalImagesComeBackThemselves)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#..", ".##..#", "......" });
    EXPECT_EQ(Run(bw.Ptr()).Ptr(), bw.Ptr());
    LObj::CPtr<Image::IImage> result;
    // The bitonal image is returned even with null parameters, which gray and RGB images are
    // refused for.
    transformer->Transform(result, bw.Ptr(), nullptr, nullptr);
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    // Whatever the parameter object is, and with a chain the identity converter is still appended.
    const LObj::CPtr<Image::ILevelsAdjustmentParams> other = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // A levels object would be refused for a gray image; here it goes unnoticed because the image
    // is returned without using it.
    transformer->Transform(result, bw.Ptr(), other.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 6x3" });
}

TEST_F(GaussSmoothing, ConvertersAndResultSize)
{
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    params->SetSigma(2.0);
    // The smoothed image is dropped, as only the step added to the chain is of interest.
    Run(MakeRandomImage(2, 45, 23, 3).Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 45x23" });
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(45, 23), nullptr, size));
    EXPECT_EQ(size, CSize(45, 23));
    // The converter is made from the size alone, with null parameters, and maps a point to itself.
    const LObj::CPtr<Image::ICoordinatesConverter> converter = transformer->CreateCoordinatesConverter(CSize(8, 9), nullptr);
    EXPECT_EQ(converter->GetResultSize(), CSize(8, 9));
    EXPECT_EQ(Forward(converter.Ptr(), LObj::CPoint(3, 4)), LObj::CPoint(3, 4));
}

const wchar_t* const archiveName = L"gauss archive";

TEST_F(GaussSmoothing, ParametersArchiveVersionZeroAndTheRawDouble)
{
    // The values include ones that smoothing could not use sensibly, because the archive must keep
    // whatever the setter accepted.
    for (double sigma : { 0.0, 3.25, -7.5, 1e300, std::numeric_limits<double>::quiet_NaN() }) {
        params->SetSigma(sigma);
        const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
        // One version byte and eight bytes of double. The assertion stops the test on any other
        // size, so the comparison at offset 1 cannot read past the end.
        ASSERT_EQ(bytes.size(), 9u);
        EXPECT_EQ(bytes[0], 0);
        // Bytes are compared instead of values because NaN is not equal to itself.
        EXPECT_EQ(std::memcmp(bytes.data() + 1, &sigma, 8), 0);
        // A new object starts at sigma 0, so the value read back can only have come from the
        // archive.
        const LObj::CPtr<Image::IGaussSmoothingParams> loaded = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
        DeserializeBytes(loaded.Ptr(), bytes, archiveName);
        const double back = loaded->GetSigma();
        EXPECT_EQ(std::memcmp(&back, &sigma, 8), 0);
    }
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 0, 1, 2, 3 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    // The length is right and only the version is wrong; the archive before it has a good version
    // but just three of the eight sigma bytes.
    EXPECT_CHECK_ERROR(DeserializeBytes(params.Ptr(), { 1, 0, 0, 0, 0, 0, 0, 0, 0 }, archiveName),
        L"ERR_BAD_ARCHIVE_VERSION", archiveName);
}

// An image without an info, to reach the converter step's pointer check.
class CInfolessImage : public Image::IImage {
public:
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return nullptr; }
    // Reports gray, so the image is not turned away for its colority as the stub in the next test
    // is.
    int GetColority() const override { return 1; }
    LObj::CPtr<LObj::IObject> GetReader() const override { return nullptr; }
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }
};

TEST_F(GaussSmoothing, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 20, 10, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "gausssmoothingtransformer", 21);
    // A colority the engine does not know.
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    // The transformer passes an unknown colority on, and the refusal comes from the smoothing
    // engine.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, strange.Ptr(), params.Ptr(), nullptr), "recursivegaussian", 85);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "gausssmoothingtransformer", 32);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), nullptr, nullptr), "gausssmoothingtransformer", 32);
    const LObj::CPtr<Image::ILevelsAdjustmentParams> other = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // An image passed as parameters is an object of quite another kind, and it gets the same
    // report as a foreign params object.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), gray.Ptr(), nullptr), "errors", 148);
    const LObj::CPtr<Image::IImage> infoless = new CInfolessImage();
    // The chain is what brings in the converter step, which needs the size from the image info.
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, infoless.Ptr(), params.Ptr(), chain.Ptr()), "object", 344);
}

} // namespace
