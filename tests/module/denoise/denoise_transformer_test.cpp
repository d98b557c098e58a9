// The denoise transformer through the loader and the factory: the skeleton of strips, pyramids, fades and the
// merge against a reference written from the rules, the colour planes, images returned as themselves, threads,
// strip invariance of its source and bad input.
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <gtest/gtest.h>
#include "oracles/denoisefilter_reference.h"
#include "idenoisefilterparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// An RGB image whose channels lie within 127 of each other, so that no detail band clamps.
LObj::CPtr<Image::IImage> NarrowImage(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    // The range 70..190 keeps any two values at most 120 apart, inside the limit of 127.
    std::uniform_int_distribution<int> value(70, 190);
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (uint8_t& v : bgr) {
        v = static_cast<uint8_t>(value(random));
    }
    return MakeRGBImage(w, h, bgr);
}

// Only rows 0..3 are filled; row 4 keeps what it had. Any value other than zero or NaN also makes
// the profile count as not empty, without which the transformer hands back its source.
void FillProfile(Image::IDenoiseProfile* profile, double value)
{
    for (int c = 0; c < 3; ++c) {
        const LObj::CPtr<Image::IDenoiseProfileChannel> channel = profile->GetChannel(c);
        for (int row = 0; row < 4; ++row) {
            for (int band = 0; band < 9; ++band) {
                channel->SetValue(row, band, value);
            }
        }
    }
}

class DenoiseTransformer : public CTransformerTest<Image::IDenoiseFilterParams> {
protected:
    DenoiseTransformer() : CTransformerTest(L"Image.DenoiseTransformer", L"Image.DenoiseFilterParams") {}

    // Thresholds 0 everywhere and no smoothing: only the skeleton acts.
    void UseSkeleton()
    {
        // A profile of zeros would be empty and the image would come back untouched, so a tiny
        // value is used that still yields thresholds of 0.
        FillProfile(params->GetProfile().Ptr(), 1e-9);
        for (int k = 0; k < 4; ++k) {
            params->SetLumaSmoothingPasses(k, 0);
        }
    }
};

TEST_F(DenoiseTransformer, SkeletonAgreesWithTheReference)
{
    UseSkeleton();
    // From a single pixel to several hundred, with sides just past a power of two, such as 17, 33,
    // 65 and 130, where a division into blocks leaves a short remainder.
    const int sizes[][2] = { { 1, 1 }, { 16, 10 }, { 17, 65 }, { 300, 200 }, { 33, 130 } };
    unsigned seed = 5;
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        const LObj::CPtr<Image::IImage> image = NarrowImage(size[0], size[1], seed++);
        const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
        // Stops here on a null result, since the next line reads its pixels.
        ASSERT_NE(result, nullptr);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), DenoiseReference::SkeletonFilter(ReadPixels(image.Ptr())));
    }
    // Full-range values clamp in the bands; the reference clamps the same way.
    const LObj::CPtr<Image::IImage> wide = MakeRandomImage(Image::C_RGB, 40, 70, 3);
    EXPECT_SAME_PIXELS(ReadPixels(Run(wide.Ptr()).Ptr()), DenoiseReference::SkeletonFilter(ReadPixels(wide.Ptr())));
}

TEST_F(DenoiseTransformer, GrayLumaAndFlatChromaComeBackThroughTheMerge)
{
    UseSkeleton();
    // Gray pixels give Cb = Cr = 127, the merge then gives R = G = B = Y, and 255 is stored as 254.
    for (int v : { 0, 100, 255 }) {
        const LObj::CPtr<Image::IImage> image = MakeRGBImage(20, 12, std::vector<uint8_t>(20 * 12 * 3, static_cast<uint8_t>(v)));
        const CPixels result = ReadPixels(Run(image.Ptr()).Ptr());
        // The scaling by 255/256 truncates: 100 gives 25500 >> 8 = 99, and 255 gives 65025 >> 8 =
        // 254.
        const int expected = (v * 255) >> 8;
        EXPECT_EQ(result.Data, std::vector<uint8_t>(20 * 12 * 3, static_cast<uint8_t>(expected))) << v;
    }
}

TEST_F(DenoiseTransformer, ImagesComeBackAsThemselves)
{
    const LObj::CPtr<Image::IImage> rgb = NarrowImage(20, 20, 1);
    EXPECT_EQ(Run(rgb.Ptr()).Ptr(), rgb.Ptr()); // empty profile
    // From here on the profile is not empty, so gray and black-and-white images come back as
    // themselves because of their colority, while the RGB image must yield a new object.
    FillProfile(params->GetProfile().Ptr(), 3.0);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 9, 4, 2);
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 9, 4, 2);
    EXPECT_EQ(Run(gray.Ptr()).Ptr(), gray.Ptr());
    EXPECT_EQ(Run(bw.Ptr()).Ptr(), bw.Ptr());
    const LObj::CPtr<Image::IImage> result = Run(rgb.Ptr());
    ASSERT_NE(result.Ptr(), rgb.Ptr());
    EXPECT_EQ(result->GetColority(), Image::C_RGB);
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 20);
}

TEST_F(DenoiseTransformer, ConvertersGetTheIdentityOfTheSourceSize)
{
    // The converter must get its step even when the source itself is returned, as happens for an
    // empty profile and for images that aren't RGB.
    for (bool filled : { false, true }) {
        if (filled) {
            FillProfile(params->GetProfile().Ptr(), 2.0);
        }
        for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 23, 9, 1);
            // A new chain for each run, so that exactly one step is expected. Width and height
            // differ, which would reveal a swap.
            const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
            Run(image.Ptr(), chain.Ptr());
            EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 23x9" });
        }
    }
}

TEST_F(DenoiseTransformer, NoiseIsLoweredAndEdgesKept)
{
    // A flat page with a dark bar and noise of deviation about 6 on every channel.
    const int w = 96, h = 96;
    std::mt19937 random(4);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double base = x >= 40 && x < 56 ? 40.0 : 200.0;
            for (int c = 0; c < 3; ++c) {
                // Clamping comes before the cast, because converting a double outside the range of
                // uint8_t is undefined.
                bgr[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(std::min(std::max(base + noise(random), 0.0), 255.0));
            }
        }
    }
    const LObj::CPtr<Image::IImage> image = MakeRGBImage(w, h, bgr);
    // The profile states the same deviation, 6, that the noise was made with.
    FillProfile(params->GetProfile().Ptr(), 6.0);
    const CPixels before = ReadPixels(image.Ptr());
    const CPixels after = ReadPixels(Run(image.Ptr()).Ptr());
    // The deviation of channel 1 over columns 8..31 and rows 8..87, as the root of the mean square
    // less the squared mean. The area stays 8 pixels away from the image border and from the bar
    // that begins at column 40, so neither adds to the figure.
    auto deviation = [&](const CPixels& p) {
        double sum = 0, square = 0;
        int n = 0;
        for (int y = 8; y < h - 8; ++y) {
            for (int x = 8; x < 32; ++x) {
                const double v = p.At(x, y, 1);
                sum += v;
                square += v * v;
                ++n;
            }
        }
        return std::sqrt(square / n - (sum / n) * (sum / n));
    };
    EXPECT_LT(deviation(after), 0.6 * deviation(before));
    // The bar's edges stay where they were.
    EXPECT_LT(after.At(44, 48, 1), 90);
    // Column 34 lies 6 pixels outside the bar and column 44 above lies 4 inside it. The limits 150
    // and 90 leave room around 200 and 40 but fail if the edge is smeared this far.
    EXPECT_GT(after.At(34, 48, 1), 150);
}

TEST_F(DenoiseTransformer, SourceStripsAndThreadsDoNotChangeTheResult)
{
    FillProfile(params->GetProfile().Ptr(), 4.0);
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 37, 90, 8);
    // The pixels returned here, from before the threads start, are the reference for both of them.
    const CPixels whole = ExpectStripInvariant(image.Ptr(), Runner());
    CPixels a, b;
    // Both threads use the fixture's parameters at once, which nothing changes while they run.
    // Each writes only its own result, and the results are read after both joins.
    std::thread first([&] { a = ReadPixels(Run(image.Ptr()).Ptr()); });
    std::thread second([&] { b = ReadPixels(Run(image.Ptr()).Ptr()); });
    first.join();
    second.join();
    EXPECT_SAME_PIXELS(a, whole);
    EXPECT_SAME_PIXELS(b, whole);
}

TEST_F(DenoiseTransformer, HugeAndMissingProfileValuesStayDefined)
{
    // NaN thresholds are 0, huge ones saturate to 255 (everything is cored), E = 0 makes T2 255.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 24, 20, 9);
    FillProfile(params->GetProfile().Ptr(), 1e300);
    // Set after FillProfile, which would overwrite it. The NaN then sits among huge values in the
    // same row.
    params->GetProfile()->GetChannel(1)->SetValue(0, 3, std::nan(""));
    params->SetLumaGradientDivisor(0, 0.0);
    params->SetLumaStructureThreshold(1, 1e300);
    params->SetChromaStructureThreshold(2, -std::numeric_limits<double>::infinity());
    const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
    ASSERT_NE(result, nullptr);
    // Only the size is checked: the point is that such values still lead to a complete image.
    EXPECT_EQ(ReadPixels(result.Ptr()).Data.size(), 24u * 20u * 3u);
    // Smoothing passes beyond the band's fixed point change nothing more, and take no longer.
    FillProfile(params->GetProfile().Ptr(), 3.0);
    // The divisor and structure thresholds set above stay in force; only the profile was refilled
    // with ordinary values.
    params->SetLumaSmoothingPasses(0, 2000);
    const CPixels many = ReadPixels(Run(image.Ptr()).Ptr());
    // Repeating the pass this many times would not finish in reasonable time, so the filter has to
    // stop once a pass changes nothing. The result must equal that of 2000 passes.
    params->SetLumaSmoothingPasses(0, std::numeric_limits<int>::max());
    EXPECT_SAME_PIXELS(ReadPixels(Run(image.Ptr()).Ptr()), many);
}

TEST_F(DenoiseTransformer, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = NarrowImage(4, 4, 1);
    LObj::CPtr<Image::IImage> result;
    // Each call spoils one argument and keeps the others valid, so the place reported belongs to
    // that argument's check.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "denoisetransformer", 27);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "denoisetransformer", 28);
    // A valid object of another type: it passes the null check and is refused when taken as filter
    // parameters.
    const LObj::CPtr<LObj::IObject> other = Create<LObj::IObject>(L"Image.DenoiseProfile");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), other.Ptr(), nullptr), "errors", 148);
    const LObj::CPtr<Image::IImage> odd = new CStubImage(image.Ptr());
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, odd.Ptr(), params.Ptr(), nullptr), "denoisetransformer", 58);
}

} // namespace
