// Histogram equalization through the loader: the worked pages, what it ignores, what it refuses.
#include <gtest/gtest.h>
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

class Equalization : public CTransformerTest<> {
protected:
    Equalization() : CTransformerTest(L"Image.HistogramEqualizationTransformer") {}
};

} // namespace

TEST_F(Equalization, WorkedPages)
{
    // Half white, half black ink: 0 becomes 128, 255 stays.
    std::vector<uint8_t> halves(40 * 10, 0);
    std::fill(halves.begin() + 200, halves.end(), 255);
    const CPixels halved = ExpectStripInvariant(MakeGrayImage(40, 10, halves).Ptr(), Runner());
    EXPECT_EQ(halved.At(0, 0), 128);
    EXPECT_EQ(halved.At(0, 9), 255);
    // All white ink turns black: the whole count lies in bin 0.
    EXPECT_SAME_PIXELS(ReadPixels(Run(MakeGrayImage(5, 5, std::vector<uint8_t>(25, 0)).Ptr()).Ptr()),
        MakePixels(Image::C_Gray, 5, 5, 255));
    // Black RGB becomes white; white stays white.
    EXPECT_SAME_PIXELS(ReadPixels(Run(MakeRGBImage(4, 3, std::vector<uint8_t>(36, 0)).Ptr()).Ptr()),
        MakePixels(Image::C_RGB, 4, 3, 255));
    EXPECT_SAME_PIXELS(ReadPixels(Run(MakeRGBImage(4, 3, std::vector<uint8_t>(36, 255)).Ptr()).Ptr()),
        MakePixels(Image::C_RGB, 4, 3, 255));
}

TEST_F(Equalization, ParamsAndChainIgnoredOtherColoritiesRefused)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 20, 9, 3);
    const CPixels plain = ReadPixels(Run(gray.Ptr()).Ptr());
    const auto chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, gray.Ptr(), Create<LObj::IObject>(L"Image.MirrorParams").Ptr(), chain.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), plain);
    EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    EXPECT_INTERNAL_ERROR(Run(MakeBWImage({ "#." }).Ptr()), "equalizehistogramtransformer", 29);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "equalizehistogramtransformer", 24);
    // No pixels: every value maps to itself, nothing divides by zero.
    const LObj::CPtr<Image::IImage> empty = services->CreateWritableGrayImage(0, 7, 300);
    EXPECT_EQ(Run(empty.Ptr())->GetImageInfo()->GetHeight(), 7);
}
