// Colour clusterization through the loader (the image core's texture smoother is an identity copy): the worked
// gray pages, a two-colour page by hand, the level's thresholds, what comes back as it is and what is refused.
#include <cstring>
#include <gtest/gtest.h>
#include "icolorclusterizationparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

class Clusterization : public CTransformerTest<Image::IColorClusterizationParams> {
protected:
    Clusterization() : CTransformerTest(L"Image.Colorclusterizator", L"Image.ColorClusterizationParams") {}
};

// Two flat halves of a gray page, left and right.
LObj::CPtr<Image::IImage> Halves(int left, int right)
{
    std::vector<uint8_t> inks(20 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            inks[y * 20 + x] = uint8_t(x < 10 ? left : right);
        }
    }
    return MakeGrayImage(20, 10, inks);
}

} // namespace

TEST_F(Clusterization, WorkedGrayPages)
{
    // One value: every pixel repainted with the mean, which is the value.
    const LObj::CPtr<Image::IImage> flat = MakeGrayImage(9, 7, std::vector<uint8_t>(63, 77));
    EXPECT_SAME_IMAGE(Run(flat.Ptr()).Ptr(), flat.Ptr());
    // 30 and 200 at level 100: two large clusters, each pixel its cluster's mean, its own value.
    params->SetPercent(100);
    const LObj::CPtr<Image::IImage> apart = Halves(30, 200);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(apart.Ptr(), Runner()), ReadPixels(apart.Ptr()));
    // 0 and 40: one seed on bin 0, mean 20; every pixel at level 100, only the zeros at level 0.
    const LObj::CPtr<Image::IImage> close = Halves(0, 40);
    EXPECT_SAME_PIXELS(ReadPixels(Run(close.Ptr()).Ptr()), ReadPixels(Halves(20, 20).Ptr()));
    params->SetPercent(0);
    EXPECT_SAME_PIXELS(ReadPixels(Run(close.Ptr()).Ptr()), ReadPixels(Halves(20, 40).Ptr()));
}

TEST_F(Clusterization, TwoColourPageByHand)
{
    // Three quarters dark red (B 20, G 20, R 150: hue bin 51, one chromatic bin), a quarter gray 200 (achromatic
    // bin 22) with one pixel (201, 200, 200) of the same bin. At level 0 a cluster must hold a quarter of the page
    // and a pixel must lie in its centre bin: both clusters qualify, so every pixel takes its cluster's mean.
    const int w = 16, h = 8;
    std::vector<uint8_t> bgr(w * h * 3);
    for (int i = 0; i < w * h; ++i) {
        const bool red = i % w < 12;
        bgr[3 * i] = bgr[3 * i + 1] = red ? 20 : 200;
        bgr[3 * i + 2] = red ? 150 : 200;
    }
    bgr[3 * (w - 1)] = 201;
    // Eight blue pixels of one bin, (150, 20, 20) and (152, 20, 20): a cluster under a quarter keeps its pixels.
    for (int x = 0; x < 8; ++x) {
        uint8_t* p = &bgr[3 * (7 * w + x)];
        p[0] = uint8_t(x < 4 ? 150 : 152), p[1] = 20, p[2] = 20;
    }
    const CPixels result = ExpectStripInvariant(MakeRGBImage(w, h, bgr).Ptr(), Runner());
    EXPECT_EQ(result.At(0, 0, 0), 20);
    EXPECT_EQ(result.At(0, 0, 2), 150);
    // The gray mean is (31 * 200 + 201) / 32 = 200 in blue: the odd pixel is repainted.
    EXPECT_EQ(result.At(w - 1, 0, 0), 200);
    EXPECT_EQ(result.At(w - 1, 1, 0), 200);
    EXPECT_EQ(result.At(0, 7, 0), 150);
    EXPECT_EQ(result.At(7, 7, 0), 152);
}

TEST_F(Clusterization, LevelsColoritiesAndArchive)
{
    EXPECT_INTERNAL_ERROR(params->SetPercent(101), "colorclusterizationparams", 21);
    EXPECT_INTERNAL_ERROR(params->SetPercent(-1), "colorclusterizationparams", 21);
    // An archive holding 500 loads: the thresholds only widen.
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const int32_t level = 500;
    std::memcpy(bytes.data() + bytes.size() - 4, &level, 4);
    const auto loaded = Create<Image::IColorClusterizationParams>(L"Image.ColorClusterizationParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetPercent(), 500);
    // Bitonal comes back as it is; params are read only after the k-means.
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    const auto chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, bitonal.Ptr(), nullptr, chain.Ptr());
    EXPECT_EQ(result.Ptr(), bitonal.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    const LObj::CPtr<Image::IImage> emptyGray = services->CreateWritableGrayImage(0, 4, 300);
    transformer->Transform(result, emptyGray.Ptr(), nullptr, nullptr);
    EXPECT_EQ(result.Ptr(), emptyGray.Ptr());
    const LObj::CPtr<Image::IImage> emptyRGB = services->CreateWritableRGBImage(0, 4, 300);
    transformer->Transform(result, emptyRGB.Ptr(), params.Ptr(), nullptr);
    EXPECT_NE(result.Ptr(), emptyRGB.Ptr());
    EXPECT_EQ(result->GetImageInfo()->GetHeight(), 4);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 6, 1);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "colorclusterization", 40);
}
