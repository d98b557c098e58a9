// The integer Gaussian through the loader: against the naive recursions for gray and RGB images of sides
// from 1 up, the worked examples, the lazy result read in either order, bitonal images, and bad input.
#include <limits>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "ilevelsadjustmentparams.h"
#include "support/stripinvariance.h"
#include "support/testsupport.h"
#include "oracles/gaussinteger_reference.h"

using namespace TestSupport;

namespace {

// Checks the integer Gaussian byte for byte against naive recursions that use fixed coefficients
// for sigma 1 and 2. The fixture keeps one transformer and one params object, and Smooth runs them
// with whatever sigma is set at that moment. Results are lazy, so the tests also vary the order in
// which rows are first made, and take a new result when they want a new order. The remaining tests
// cover what passes through unchanged and what is refused.
const wchar_t* const transformerName = L"Image.GaussSmoothingIntegerCalculationsTransformer";
// The source name expected in the transformer's own reports; other names in BadInputIsReported
// mean that the refusal came from elsewhere.
const char* const file = "gausssmoothingintegercalculationstransformer";

class GaussInteger : public ::testing::Test {
protected:
    // Fresh parameters hold sigma 0, which this transformer refuses, so each test starts from a
    // usable 1.0. The worked examples depend on that value.
    void SetUp() override
    {
        LoadTessel();
        transformer = Create<Image::IImageTransformer>(transformerName);
        params = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
        params->SetSigma(1.0);
    }

    // Each call makes a new image, so rows already made in an earlier result cannot influence the
    // next reading. A null chain means that no converter is asked for.
    LObj::CPtr<Image::IImage> Smooth(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image, params.Ptr(), chain);
        return result;
    }

    LObj::CPtr<Image::IImageTransformer> transformer;
    LObj::CPtr<Image::IGaussSmoothingParams> params;
};

TEST_F(GaussInteger, FollowsTheRecursionsInBothDirections)
{
    unsigned seed = 30;
    // Each sigma is paired with the reference's own coefficients, so adding a sigma here also
    // needs a matching set there.
    const std::pair<double, GaussIntegerReference::CCoefficients> sigmas[] = { { 1.0, GaussIntegerReference::Sigma1 },
        { 2.0, GaussIntegerReference::Sigma2 } };
    for (const auto& sigma : sigmas) {
        params->SetSigma(sigma.first);
        for (int colority : { 1, 2 }) {
            // Sides of 1 to 3 give the recursions almost no earlier samples to work from. With the
            // two sigmas and two colorities this makes 80 images, seeded from 30 to 109.
            for (int width : { 1, 2, 3, 17, 40 }) {
                for (int height : { 1, 3, 17, 40 }) {
                    SCOPED_TRACE(testing::Message() << "colority " << colority << ", " << width << " x " << height
                                                    << ", sigma " << sigma.first);
                    const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, width, height, seed++);
                    const LObj::CPtr<Image::IImage> result = Smooth(image.Ptr());
                    const CPixels expected = GaussIntegerReference::Smooth(sigma.second, ReadPixels(image.Ptr()));
                    EXPECT_EQ(result->GetColority(), colority);
                    // The result is lazy: the same bytes whichever row is made first.
                    EXPECT_SAME_PIXELS(ReadPixelsBackwards(result.Ptr()), expected);
                    // A second result is made because the first already had its rows produced from
                    // the bottom up; reading it again would not test the forward order.
                    EXPECT_SAME_PIXELS(ReadPixels(Smooth(image.Ptr()).Ptr()), expected);
                }
            }
        }
    }
}

TEST_F(GaussInteger, SameRowsInAnyStripsAndOrder)
{
    params->SetSigma(2.0);
    for (int colority : { 1, 2 }) {
        const LObj::CPtr<Image::IImage> page = MakeRandomImage(colority, 45, 70, 8);
        // The lambda hides the optional chain parameter, leaving a callable that takes only the
        // source.
        const CPixels whole = ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) { return Smooth(source); });
        // Invariance alone would also hold for a result that is wrong in the same way each time,
        // so the pixels are checked against the reference too.
        EXPECT_SAME_PIXELS(whole, GaussIntegerReference::Smooth(GaussIntegerReference::Sigma2, ReadPixels(page.Ptr())));
    }
}

TEST_F(GaussInteger, WorkedExamples)
{
    // The impulse of 255 at sigma 1.
    EXPECT_EQ(ReadPixels(Smooth(MakeGrayImage(3, 3, { 0, 0, 0, 0, 255, 0, 0, 0, 0 }).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 10, 21, 10, 21, 44, 21, 10, 21, 10 }));
    // The truncations lose a little: one pixel of 50 becomes 48, a constant 100 does not stay.
    EXPECT_EQ(ReadPixels(Smooth(MakeGrayImage(1, 1, { 50 }).Ptr()).Ptr()).Data, std::vector<uint8_t>({ 48 }));
    // The bytes run row by row, four to a row. The loss grows along a row and from the first row
    // to the second: the top row ends in 99 and the two below it in 98.
    EXPECT_EQ(ReadPixels(Smooth(MakeGrayImage(4, 3, std::vector<uint8_t>(12, 100)).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 100, 100, 99, 99, 99, 99, 98, 98, 99, 99, 98, 98 }));
    // Saturated inputs stay within the bytes.
    const LObj::CPtr<Image::IImage> steps = MakeGrayImage(6, 2, { 0, 255, 0, 255, 255, 0, 255, 0, 255, 0, 0, 255 });
    const CPixels expected = GaussIntegerReference::Smooth(GaussIntegerReference::Sigma1, ReadPixels(steps.Ptr()));
    EXPECT_SAME_PIXELS(ReadPixels(Smooth(steps.Ptr()).Ptr()), expected);
}

TEST_F(GaussInteger, SizeResolutionAndConverters)
{
    // The sides differ, so a result left transposed would show as 9 x 23, and the resolution is
    // given explicitly to see it carried over.
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(23, 9, ReadPixels(MakeRandomImage(2, 23, 9, 2).Ptr()).Data, 200);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<Image::IImage> result = Smooth(rgb.Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 23x9" });
    const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
    EXPECT_EQ(info->GetWidth(), 23);
    EXPECT_EQ(info->GetHeight(), 9);
    EXPECT_EQ(info->GetHorizontalResolution(), 200);
    EXPECT_EQ(info->GetVerticalResolution(), 200);
    CSize size;
    // The result size does not depend on sigma, so null parameters are accepted here.
    EXPECT_TRUE(transformer->GetResultSize(CSize(23, 9), nullptr, size));
    EXPECT_EQ(size, CSize(23, 9));
}

TEST_F(GaussInteger, BitonalImagesComeBackThemselves)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##." });
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, bw.Ptr(), nullptr, nullptr);
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // Sigma 0 is refused for gray images, so getting the bitonal image back shows that its sigma
    // is not checked.
    params->SetSigma(0.0);
    transformer->Transform(result, bw.Ptr(), params.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 4x2" });
}

TEST_F(GaussInteger, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 12, 7, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 12, 7, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), file, 24);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), file, 35);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), nullptr, nullptr), file, 35);
    const auto other = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    // Null parameters are caught by the transformer's own check above, whereas an object of the
    // wrong type is reported from errors.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // Fresh parameters (sigma 0), which the floating-point transformer takes, and other sigmas it cannot use.
    for (double sigma : { 0.0, 0.5, -2.0, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), 1e7 }) {
        params->SetSigma(sigma);
        // All six sigmas end in the same refusal. The lower limit lies above 0.5, and NaN and
        // infinity need no check of their own here.
        EXPECT_INTERNAL_ERROR(Smooth(gray.Ptr()), file, 59);
        EXPECT_INTERNAL_ERROR(Smooth(rgb.Ptr()), file, 59);
    }
    params->SetSigma(0.0);
    const auto floating = Create<Image::IImageTransformer>(L"Image.GaussSmoothingTransformer");
    // The same image and the same sigma 0 go through the floating-point transformer, so params
    // objects are not interchangeable between the two in practice although their type is the same.
    EXPECT_NO_REPORT(floating->Transform(result, gray.Ptr(), params.Ptr(), nullptr));
    // One resolution is needed for the transposed copy.
    params->SetSigma(2.0);
    // Sigma has just been set back to a usable 2.0, which leaves the unequal 300 and 200 as the
    // only thing to refuse.
    const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(12, 7, 300, 200, nullptr, nullptr);
    // The pixels are never filled in, since only the refusal matters.
    const LObj::CPtr<Image::IImage> uneven = Services()->CreateWritableGrayImage(info.Ptr());
    EXPECT_INTERNAL_ERROR(Smooth(uneven.Ptr()), "image.imageinfo", 33);
}

} // namespace
