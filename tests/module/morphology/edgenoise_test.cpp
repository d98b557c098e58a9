// The morphological edge noise through the loader: defaults copy the source, shrinking alone only removes black,
// repeated calls agree, diagonal passes keep the size of thin images, gray and RGB given back, the checks, the archive.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "imorphologicaledgenoiseparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

class EdgeNoise : public CTransformerTest<Image::IMorphologicalEdgeNoiseParams> {
protected:
    EdgeNoise() : CTransformerTest(L"Image.MorphologicalEdgeNoiseClass", L"Image.MorphologicalEdgeNoiseParams") {}
};

} // namespace

TEST_F(EdgeNoise, DefaultsShrinkingRepeatsAndThinImages)
{
    const LObj::CPtr<Image::IImage> page = MakeRandomImage(Image::C_BW, 53, 41, 2);
    const CPixels source = ReadPixels(page.Ptr());
    // Every pass skipped: a new image equal to the source.
    const LObj::CPtr<Image::IImage> copy = Run(page.Ptr());
    EXPECT_NE(copy.Ptr(), page.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(copy.Ptr()), source);
    // Rows and columns shrinking only: black is only taken away, and something is.
    params->SetHorizontalWeight(0.3);
    params->SetVerticalWeight(0.3);
    params->SetShrinkProbability(0.5);
    const CPixels shrunk = ExpectStripInvariant(page.Ptr(), Runner());
    int removed = 0;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            EXPECT_LE(shrunk.At(x, y), source.At(x, y)) << x << "," << y;
            removed += source.At(x, y) - shrunk.At(x, y);
        }
    }
    EXPECT_GT(removed, 0);
    // Every pass, growing too, larger steps: two calls agree.
    params->SetDiagonalWeight(0.3);
    params->SetGrowProbability(0.3);
    params->SetNoiseSize(3);
    const CPixels first = ReadPixels(Run(page.Ptr()).Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(Run(page.Ptr()).Ptr()), first);
    EXPECT_FALSE(SamePixels(first, source));
    // Thin and small images keep their size through the turns.
    for (const std::pair<int, int>& size : { std::make_pair(1, 10), std::make_pair(3, 1), std::make_pair(10, 1),
             std::make_pair(1, 1), std::make_pair(2, 7), std::make_pair(0, 4), std::make_pair(4, 0) }) {
        const LObj::CPtr<Image::IImage> thin = MakeRandomImage(Image::C_BW, size.first, size.second, 4);
        const CPixels result = ReadPixels(Run(thin.Ptr()).Ptr());
        EXPECT_EQ(result.Width, size.first);
        EXPECT_EQ(result.Height, size.second);
    }
}

TEST_F(EdgeNoise, SourceGivenBackChecksAndArchive)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 5, 4, 1);
        const auto chain = MakeChain();
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), nullptr, chain.Ptr());
        EXPECT_EQ(result.Ptr(), image.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    }
    const LObj::CPtr<Image::IImage> page = MakeBWImage({ "#.##", ".##." });
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "morphologicaledgenoisetransformer", 30);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), nullptr, nullptr), "morphologicaledgenoisetransformer", 39);
    const auto other = Create<LObj::IObject>(L"Image.GrayMorphologyParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(params->SetHorizontalWeight(-0.1), "morphologicaledgenoiseparams", 12);
    EXPECT_INTERNAL_ERROR(params->SetGrowProbability(-1e-300), "morphologicaledgenoiseparams", 12);
    EXPECT_INTERNAL_ERROR(params->SetNoiseSize(1), "morphologicaledgenoiseparams", 22);
    EXPECT_INTERNAL_ERROR(params->SetNoiseSize(0), "morphologicaledgenoiseparams", 22);
    EXPECT_INTERNAL_ERROR(params->SetNoiseSize(32769), "morphologicaledgenoiseparams", 22);
    params->SetNoiseSize(2);
    EXPECT_EQ(params->GetNoiseSize(), 2);
    params->SetNoiseSize(32768); // stored, but read as a signed size below 2: the source comes back
    EXPECT_EQ(params->GetNoiseSize(), 32768);
    EXPECT_EQ(Run(page.Ptr()).Ptr(), page.Ptr());
    params->SetNoiseSize(2);
    // Sums of 1.0 or NaN are refused.
    params->SetHorizontalWeight(0.5);
    params->SetVerticalWeight(0.5);
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "morphologicaledgenoisetransformer", 58);
    params->SetVerticalWeight(std::nan(""));
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "morphologicaledgenoisetransformer", 58);
    params->SetVerticalWeight(0.1);
    params->SetShrinkProbability(0.6);
    params->SetGrowProbability(0.4);
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "morphologicaledgenoisetransformer", 58);
    params->SetGrowProbability(0.2);
    params->SetBinarizationThreshold(90);

    // The archive: version, five doubles, the stored step, the threshold; loaded unchecked.
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetHorizontalWeight(), 0.5);
    EXPECT_EQ(loaded->GetVerticalWeight(), 0.1);
    EXPECT_EQ(loaded->GetShrinkProbability(), 0.6);
    EXPECT_EQ(loaded->GetGrowProbability(), 0.2);
    EXPECT_EQ(loaded->GetNoiseSize(), 2);
    EXPECT_EQ(loaded->GetBinarizationThreshold(), 90);
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    ASSERT_EQ(bytes.size(), 1u + 40 + 2 + 1);
    EXPECT_EQ(bytes[41], 1); // noise size 2 stored as 1
    // A negative weight loads as it stands and counts as no chance.
    const double negative = -3;
    std::memcpy(bytes.data() + 1, &negative, 8);
    DeserializeBytes(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetHorizontalWeight(), -3);
    LObj::CPtr<Image::IImage> kept;
    transformer->Transform(kept, page.Ptr(), loaded.Ptr(), nullptr);
    EXPECT_FALSE(kept.IsNull());
}

TEST_F(EdgeNoise, DiagonalPassBeyondTheRotationLimit)
{
    params->SetDiagonalWeight(0.2);
    params->SetShrinkProbability(0.1);
    const LObj::CPtr<Image::IImage> huge = services->CreateFilledBWImage(23000, 23000, 300, 1);
    EXPECT_CHECK_ERROR(Run(huge.Ptr()), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG");
}
