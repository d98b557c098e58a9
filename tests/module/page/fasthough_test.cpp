// The fast Hough transformer through the loader: the band definition computed recursively here, the small examples,
// the size rules and the checks.
#include <gtest/gtest.h>
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

class FastHough : public CTransformerTest<> {
protected:
    FastHough() : CTransformerTest(L"Image.FastHoughTransformerTransformer") {}
};

typedef std::vector<std::vector<int>> CRows;

// R of the band of rows [top, top + n) for direction sign: a row alone is itself; otherwise row t averages row t/2
// of the upper half's R with row t/2 of the lower half's, shifted by sign * ceil(t/2), columns wrapping.
CRows Band(const CPixels& image, int top, int n, int sign)
{
    const int w = image.Width;
    if (n == 1) {
        CRows rows(1, std::vector<int>(static_cast<size_t>(w)));
        for (int x = 0; x < w; ++x) {
            rows[0][static_cast<size_t>(x)] = image.At(x, top);
        }
        return rows;
    }
    const CRows upper = Band(image, top, n / 2, sign);
    const CRows lower = Band(image, top + n / 2, n / 2, sign);
    CRows rows(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(w)));
    for (int t = 0; t < n; ++t) {
        const int shift = sign * ((t + 1) / 2);
        for (int x = 0; x < w; ++x) {
            const int moved = ((x + shift) % w + w) % w;
            rows[static_cast<size_t>(t)][static_cast<size_t>(x)] =
                (upper[static_cast<size_t>(t / 2)][static_cast<size_t>(x)] + lower[static_cast<size_t>(t / 2)][static_cast<size_t>(moved)]) >> 1;
        }
    }
    return rows;
}

} // namespace

TEST_F(FastHough, EqualsTheBandDefinition)
{
    unsigned seed = 3;
    for (int h : { 1, 2, 4, 16, 64 }) {
        for (int w : { std::max(1, h / 2), h, 3 * h }) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, w, h, ++seed);
            const CPixels source = ReadPixels(image.Ptr());
            const CPixels result = ExpectStripInvariant(image.Ptr(), Runner());
            ASSERT_EQ(result.Width, w);
            ASSERT_EQ(result.Height, 2 * h - 1);
            const CRows right = Band(source, 0, h, 1);
            const CRows left = Band(source, 0, h, -1);
            int wrong = 0;
            for (int t = 0; t < h; ++t) {
                for (int x = 0; x < w; ++x) {
                    wrong += result.At(x, h - 1 + t) != right[static_cast<size_t>(t)][static_cast<size_t>(x)];
                    wrong += result.At(x, h - 1 - t) != left[static_cast<size_t>(t)][static_cast<size_t>(x)];
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(FastHough, SmallExamples)
{
    const int a = 10, b = 200, c = 31, d = 97;
    const CPixels two = ReadPixels(Run(MakeGrayImage(2, 2, { a, b, c, d }).Ptr()).Ptr());
    const std::vector<uint8_t> expected = { (a + d) >> 1, (b + c) >> 1, (a + c) >> 1, (b + d) >> 1, (a + d) >> 1,
        (b + c) >> 1 };
    EXPECT_EQ(two.Data, expected);
    // A one-row image is its own copy.
    const LObj::CPtr<Image::IImage> row = MakeGrayImage(3, 1, { 1, 2, 3 });
    EXPECT_SAME_PIXELS(ReadPixels(Run(row.Ptr()).Ptr()), ReadPixels(row.Ptr()));
    // A vertical line: full ink at its column on the middle row, less on every other drift.
    std::vector<uint8_t> inks(64, 0);
    for (int y = 0; y < 8; ++y) {
        inks[static_cast<size_t>(y * 8 + 5)] = 255;
    }
    const CPixels line = ReadPixels(Run(MakeGrayImage(8, 8, inks).Ptr()).Ptr());
    EXPECT_EQ(line.At(5, 7), 255);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (y != 7) {
                EXPECT_LT(line.At(x, y), 255) << x << "," << y;
            }
        }
    }
}

TEST_F(FastHough, SizesAndChecks)
{
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(800, 512), transformer.Ptr(), size));
    EXPECT_EQ(size.Width, 800);
    EXPECT_EQ(size.Height, 1023);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_Gray, 7, 16, 1).Ptr()), "fasthoughtransformer", 83);
    EXPECT_EQ(ReadPixels(Run(MakeRandomImage(Image::C_Gray, 8, 16, 1).Ptr()).Ptr()).Height, 31);
    for (int h : { 3, 12 }) {
        EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_Gray, 40, h, 1).Ptr()), "fasthoughtransformer", 77);
    }
    EXPECT_INTERNAL_ERROR(Run(MakeGrayImage(4, 0, {}).Ptr()), "fasthoughtransformer", 77);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "fasthoughtransformer", 60);
    for (int colority : { Image::C_BW, Image::C_RGB }) {
        EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(colority, 8, 8, 1).Ptr()), "fasthoughtransformer", 64);
    }
    // Any parameter object is refused, after the converter joined the chain.
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 8, 1);
    const auto chain = MakeChain();
    const auto params = Create<LObj::IObject>(L"Image.GrayMorphologyParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), params.Ptr(), chain.Ptr()), "fasthoughtransformer", 69);
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
}
