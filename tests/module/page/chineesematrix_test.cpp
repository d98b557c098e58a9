// The Chineese matrix transformer through the loader: both conversions against per-pixel references (the top-hat
// against a brute-force 41 x 41 opening), blue suppression, binarization, the blend's ends, the parameters and
// their reordered archive, bad input.
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include "ichineesematrixtransformerparams.h"
#include "ilevelsadjustmentparams.h"
#include "support/testarchives.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Compares the matrix transformer's two conversions with slow per-pixel models of the same
// arithmetic. DirectInk and TopHatInk turn an RGB page into gray ink, AsRGB turns ink back into
// brightness, and Blend mixes that with the source by percent; a test chains them in this order to
// get its expected pixels. For levels and binarization the expected values come from those
// transformers, run by name on the model's ink. The fixture's params carry over between the steps
// of a test, so blend, method and suppression are set before the runs that need them.
const char* const kFile = "chineesematrixtransformer";

// Takes 64 bits so that a caller can pass a large difference, such as an ink value minus a
// suppression of billions, and still get 0 to 255.
int Clamp(int64_t v) { return static_cast<int>(std::min<int64_t>(255, std::max<int64_t>(0, v))); }
// The weights for blue, green and red add up to 32768, the divisor of the shift, so white stays
// exactly 255. Adding 16384 rounds to the nearest value.
int Luma(const CPixels& p, int x, int y) { return (3735 * p.At(x, y, 0) + 19235 * p.At(x, y, 1) + 9798 * p.At(x, y, 2) + 16384) >> 15; }

CPixels DirectInk(const CPixels& s)
{
    CPixels out = MakePixels(Image::C_Gray, s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            const int l = Luma(s, x, y);
            // Redness times ten: a pixel whose red exceeds its luma by 21 or more loses all of the
            // 205 ink below.
            const int t = Clamp(10 * (s.At(x, y, 2) - l));
            int f = 0;
            // Guards the division by the luma. A black pixel keeps f at 0 and so gets the full
            // 205.
            if (l != 0) {
                const double v = 255.0 * (1.0 - (255.0 - l) / l);
                const int rounded = static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
                // Light pixels lose ink only from a rounded value of 127 up. Luma 170 gives 127.5,
                // rounded to 128, and leaves 205 - 128 = 77; luma 169 gives 125, which counts as
                // 0, and the ink stays 205.
                f = rounded >= 127 ? std::min(rounded, 255) : 0;
            }
            out.At(x, y) = static_cast<uint8_t>(std::max(0, 205 - f - t));
        }
    }
    return out;
}

// The ink minus its opening by the 41 x 41 square, the window cut at the image's edges.
CPixels TopHatInk(const CPixels& s)
{
    CPixels w = MakePixels(Image::C_Gray, s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            const int l = Luma(s, x, y), r = s.At(x, y, 2);
            // Black gives 255 and white gives 0 - 205 + 255 = 50, so even plain paper carries some
            // ink here; the opening removes it. Pure red falls below 0 and is clamped to 0.
            w.At(x, y) = static_cast<uint8_t>(Clamp(2 * (l - r) - Clamp(2 * r - 50 - l) + 255));
        }
    }
    const auto extremum = [](const CPixels& p, bool maximum) {
        // Results go to a copy while the windows read p, so a pixel already replaced never feeds
        // its neighbours.
        CPixels out = p;
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                int e = maximum ? 0 : 255;
                for (int v = std::max(0, y - 20); v <= std::min(p.Height - 1, y + 20); ++v) {
                    for (int u = std::max(0, x - 20); u <= std::min(p.Width - 1, x + 20); ++u) {
                        e = maximum ? std::max<int>(e, p.At(u, v)) : std::min<int>(e, p.At(u, v));
                    }
                }
                out.At(x, y) = static_cast<uint8_t>(e);
            }
        }
        return out;
    };
    // Minimum first, then maximum: this order makes an opening, which removes ink narrower than
    // the window and keeps broad areas. Subtracting it leaves the strokes, and an even page of 50
    // becomes 0.
    const CPixels opened = extremum(extremum(w, false), true);
    for (size_t i = 0; i < w.Data.size(); ++i) {
        w.Data[i] = static_cast<uint8_t>(std::max(0, w.Data[i] - opened.Data[i]));
    }
    return w;
}

// Gray ink, or bitonal, as the RGB bytes of its brightness.
CPixels AsRGB(const CPixels& p)
{
    CPixels out = MakePixels(Image::C_RGB, p.Width, p.Height);
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            // A set bitonal pixel is black and becomes 0. Gray ink is inverted, so 205 turns into
            // brightness 50.
            const uint8_t v = p.Colority == Image::C_BW ? (p.At(x, y) ? 0 : 255) : static_cast<uint8_t>(255 - p.At(x, y));
            for (int c = 0; c < 3; ++c) {
                out.At(x, y, c) = v;
            }
        }
    }
    return out;
}

// The integer division drops the fraction: 50 and 101 at 50 percent give 7550 / 100 = 75. At 0 and
// 100 percent one operand comes through exactly, which BlendEnds relies on. Both images need the
// same size and colority, as the bytes are paired by index.
CPixels Blend(const CPixels& processed, const CPixels& source, int p)
{
    CPixels out = source;
    for (size_t i = 0; i < out.Data.size(); ++i) {
        out.Data[i] = static_cast<uint8_t>((processed.Data[i] * p + source.Data[i] * (100 - p)) / 100);
    }
    return out;
}

class ChineeseMatrix : public CTransformerTest<Image::IChineeseMatrixTransformerParams> {
protected:
    ChineeseMatrix() : CTransformerTest(L"Image.ChineeseMatrixTransformer", L"Image.ChineeseMatrixTransformerParams") {}

    LObj::CPtr<Image::IImage> RunByName(const wchar_t* name, const Image::IImage* image, const LObj::IObject* with) const
    {
        LObj::CPtr<Image::IImage> out;
        Create<Image::IImageTransformer>(name)->Transform(out, image, with, nullptr);
        return out;
    }
};

} // namespace

TEST_F(ChineeseMatrix, DirectConversionAndTheDefaultBlend)
{
    // White, black, pure red, and a dark red whose luma stays below the threshold.
    const LObj::CPtr<Image::IImage> worked = MakeRGBImage(4, 1, { 255, 255, 255, 0, 0, 0, 0, 0, 255, 20, 20, 90 });
    params->SetBlendPercent(100);
    const CPixels rendered = ExpectStripInvariant(worked.Ptr(), Runner());
    CPixels expected = MakePixels(Image::C_Gray, 4, 1);
    expected.Data = { 0, 205, 0, 0 };
    // The dark red has luma 41, so 10 * (90 - 41) = 490 is clamped to 255 and no ink is left.
    expected.Data[3] = static_cast<uint8_t>(std::max(0, 205 - Clamp(10 * (90 - Luma(ReadPixels(worked.Ptr()), 3, 0)))));
    EXPECT_SAME_PIXELS(rendered, AsRGB(expected));
    // The values worked out above must also come out of DirectInk, which ties the model down
    // before the random images depend on it.
    EXPECT_SAME_PIXELS(rendered, AsRGB(DirectInk(ReadPixels(worked.Ptr()))));
    params->SetBlendPercent(50);
    for (unsigned seed : { 1u, 2u, 3u }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 29, 19, seed);
        const CPixels source = ReadPixels(image.Ptr());
        EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), Blend(AsRGB(DirectInk(source)), source, 50));
    }
}

TEST_F(ChineeseMatrix, BlendEnds)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 23, 11, 5);
    const CPixels source = ReadPixels(image.Ptr());
    params->SetBlendPercent(0);
    const LObj::CPtr<Image::IImage> copy = Run(image.Ptr());
    // At 0 percent the pixels equal the source, yet the result must be a new image and not the
    // source object itself.
    EXPECT_NE(copy.Ptr(), image.Ptr());
    EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), source);
    params->SetBlendPercent(100);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), AsRGB(DirectInk(source)));
}

TEST_F(ChineeseMatrix, TopHatAndLevelsLikeABruteForceOpening)
{
    params->SetBlendPercent(100);
    // Any of these non-zero methods must take the top-hat path; 0 is the direct conversion.
    for (int method : { 1, 7, -3 }) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        params->SetMethod(method);
        // Larger than the 41-pixel window both ways, so some windows fit whole and others are cut
        // at the edges.
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 70, 57, 11);
        const CPixels topHat = TopHatInk(ReadPixels(image.Ptr()));
        // The cut points from the histogram with 8-bit counters, then the levels transformer run by hand.
        int64_t histogram[256] = {};
        for (uint8_t v : topHat.Data) {
            ++histogram[v];
        }
        const int64_t n = static_cast<int64_t>(topHat.Data.size());
        // For 70 x 57 = 3990 pixels these are 3591 and 40.
        const int64_t lowCount = std::llround(n * 0.9), highCount = std::llround(n * 0.01);
        uint8_t d = 0, u = 255;
        // The index moves after its count is added, so d ends one past the last level counted, and
        // u one below. On the white page further down all 600 pixels are at level 0: d stops at 1,
        // while u runs down through 0 and wraps to 255. That gives the levels 254 and 0.
        for (int64_t s = 0; s < lowCount; s += histogram[d++]) {
        }
        for (int64_t s = 0; s < highCount; s += histogram[u--]) {
        }
        const auto levels = Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
        // The cut points are in ink and the levels in brightness, so both are inverted and the low
        // ink cut becomes the white level.
        levels->SetInputWhiteLevel(255 - d);
        levels->SetInputBlackLevel(255 - u);
        levels->SetMidtone(0.7);
        const CPixels expected = ReadPixels(RunByName(L"Image.LevelsAdjustmentTransformer", ImageFromPixels(topHat).Ptr(), levels.Ptr()).Ptr());
        EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), AsRGB(expected));
    }
    // A white page: a top-hat of all 0, the levels (254, 0) leave it white.
    params->SetMethod(1);
    const LObj::CPtr<Image::IImage> white = ImageFromPixels(MakePixels(Image::C_RGB, 30, 20, 255));
    EXPECT_SAME_PIXELS(ExpectStripInvariant(white.Ptr(), Runner()), MakePixels(Image::C_RGB, 30, 20, 255));
}

TEST_F(ChineeseMatrix, BlueSuppressionAndBinarization)
{
    // Bluish (B = R + 11), neutral (B = R + 10) and dark blue pixels, a ramp of grays.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 31, 17, 9);
    CPixels source = ReadPixels(image.Ptr());
    source.At(0, 0, 0) = 41, source.At(0, 0, 2) = 30;
    source.At(1, 0, 0) = 40, source.At(1, 0, 2) = 30;
    const LObj::CPtr<Image::IImage> page = ImageFromPixels(source);
    params->SetBlendPercent(100);
    // Amounts below 1 suppress nothing. 8421504 is the largest amount whose product with 255 still
    // fits a signed 32-bit integer, and INT_MAX goes far beyond it.
    for (int amount : { 40, 1000, -5, 0, INT_MAX, INT_MIN, 8421504 }) {
        SCOPED_TRACE(testing::Message() << "amount " << amount);
        params->SetBlueSuppression(amount);
        CPixels ink = DirectInk(source);
        // An amount of 40 takes 102 off the ink, so 205 becomes 103. The product is formed in 64
        // bits because 255 * INT_MAX overflows an int.
        const int64_t d = amount >= 1 ? 255 * static_cast<int64_t>(amount) / 100 : 0;
        for (int y = 0; y < source.Height; ++y) {
            for (int x = 0; x < source.Width; ++x) {
                if (source.At(x, y, 0) - source.At(x, y, 2) - 10 > 0) {
                    ink.At(x, y) = static_cast<uint8_t>(Clamp(ink.At(x, y) - d));
                }
            }
        }
        EXPECT_SAME_PIXELS(ExpectStripInvariant(page.Ptr(), Runner()), AsRGB(ink));
    }
    // Binarized: the main binarizer of the rendering, with its third value set to 0, run by hand.
    params->SetBlueSuppression(0);
    params->SetBinarize(true);
    const auto binarization = Create<Image::IBinarizationParams>(L"Image.BinarizationParams");
    binarization->SetCleanupLevel(0);
    const LObj::CPtr<Image::IImage> gray = ImageFromPixels(DirectInk(source));
    const CPixels bitonal = ReadPixels(RunByName(L"Image.MainBinarizer", gray.Ptr(), binarization.Ptr()).Ptr());
    EXPECT_EQ(bitonal.Colority, Image::C_BW);
    params->SetBlendPercent(30);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(page.Ptr(), Runner()), Blend(AsRGB(bitonal), source, 30));
}

TEST_F(ChineeseMatrix, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetBlueSuppression(), 0);
    EXPECT_FALSE(params->GetBinarize());
    EXPECT_EQ(params->GetBlendPercent(), 50);
    EXPECT_EQ(params->GetMethod(), 0);
    // Four different bytes make the order visible: they are stored as 4, 3, 2, 1. The blend of -7
    // shows that neither the setter nor the archive checks the percentage.
    params->SetBlueSuppression(0x01020304);
    params->SetBinarize(true);
    params->SetBlendPercent(-7);
    params->SetMethod(7);
    // Version, method, the flag byte, then the blend and the blue suppression raw.
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{ 0, 7, 1, 0xF9, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1 }));
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetBlueSuppression(), 0x01020304);
    EXPECT_TRUE(loaded->GetBinarize());
    EXPECT_EQ(loaded->GetBlendPercent(), -7);
    EXPECT_EQ(loaded->GetMethod(), 7);
    std::vector<uint8_t> bad = bytes;
    // Index 2 is the flag byte, where a 2 is neither false nor true and must be refused.
    bad[2] = 2;
    const auto fresh = Create<Image::IChineeseMatrixTransformerParams>(L"Image.ChineeseMatrixTransformerParams");
    EXPECT_CHECK_ERROR(DeserializeBytes(fresh.Ptr(), bad), L"ERR_BAD_ARCHIVE");
    // 1000 does not fit the single byte that held method 7 above, yet it has to survive the round
    // trip.
    params->SetMethod(1000);
    DeserializeBytes(fresh.Ptr(), SerializeBytes(params.Ptr()));
    EXPECT_EQ(fresh->GetMethod(), 1000);
}

TEST_F(ChineeseMatrix, BadInput)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 9, 7, 1);
    const auto other = Create<LObj::IObject>(L"Image.InversionParams");
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), kFile, 52);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), nullptr, nullptr), kFile, 53);
    for (int colority : { Image::C_BW, Image::C_Gray }) {
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeRandomImage(colority, 9, 7, 1).Ptr(), params.Ptr(), chain.Ptr()), kFile, 54);
        // The colority is refused before the chain is touched. A bad percentage below is found
        // later, when the identity step has already been added.
        EXPECT_TRUE(DescribeSteps(chain.Ptr()).empty());
    }
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), other.Ptr(), nullptr), kFile, 56);
    for (int percent : { 101, -1, INT_MIN }) {
        params->SetBlendPercent(percent);
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), params.Ptr(), chain.Ptr()), kFile, 264);
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 9x7" });
    }
    params->SetBlendPercent(50);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    transformer->Transform(result, rgb.Ptr(), params.Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 9x7" });
    for (const auto& size : { std::make_pair(1, 13), std::make_pair(13, 1) }) {
        // Both conversions must cope with a side of one pixel, where the top-hat window is cut to
        // that pixel in one direction.
        for (int method : { 0, 1 }) {
            params->SetMethod(method);
            const LObj::CPtr<Image::IImage> thin = MakeRandomImage(Image::C_RGB, size.first, size.second, 3);
            EXPECT_EQ(ExpectStripInvariant(thin.Ptr(), Runner()).Width, size.first);
        }
    }
}
