// Multiscale local contrast through the loader: uniform images against the pixel rule (the level image of a
// uniform image is the image), the neutral colour pixel, the colour balance's gray road, the creator's tables and
// level checks, the archive, what comes back unchanged, strip invariance, and every failure in its order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "imultiscalelocalcontrastparams.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Checks the multiscale local contrast transformer, its parameter object and the creator that
// fills one from three grades. For uniform images the result is predicted by UniformRule, which
// repeats the arithmetic in wide types; other images are checked by comparing runs with each
// other, such as colour against gray or strips against the whole. Parameters set on the fixture's
// object stay in force for later runs of the same test, so the order of the setters matters, above
// all where failures are provoked one after another. Gray pixel values are ink here, while colour
// channels are brightness.
typedef Image::IMultiscaleLocalContrastParams IParams;

// The new ink of a uniform image of ink v: the level image and the smoothed image are v itself.
int UniformRule(int v, int gain, int64_t amount, int width, int compression)
{
    // The root needs 0.8 x width + 10 to be positive: width 50 gives 5 x sqrt(50), about 35.36,
    // and -12 is the lowest whole width that still works.
    const double k = 5 * std::sqrt(0.8 * width + 10);
    const int q = 255 - v;
    // The level value of ink v, made from its complement q. For v = 64 and compression 40: (64 x
    // 216 + 191 x 256) >> 8 = 245, then (245 x 191) >> 8 = 182, so lv = 73.
    const int lv = 255 - ((((v * (256 - compression) + q * 256) >> 8) * q) >> 8);
    // The exponent is held at -0.1 or below, so neither factor exceeds 4561. The cast drops the
    // fraction, and 64-bit types keep the later products with large amounts from overflowing.
    const int64_t a = static_cast<int64_t>(5041.23 * std::exp(std::min(-lv / k, -0.1)));
    const int64_t b = static_cast<int64_t>(5041.23 * std::exp(std::min((lv - 255) / k, -0.1)));
    // Multiplied as double, since the difference times a gain of 2000000000 does not fit in 32
    // bits. Truncation goes toward zero: -9 x 35 x 0.1 = -31.5 becomes -31.
    const int64_t detail = static_cast<int64_t>(std::trunc(static_cast<double>(v - lv) * gain * 0.1));
    // The two tone terms are shifted separately, before they are combined; shifting their
    // difference once could give another value. Clamping comes last, after the detail is added.
    return static_cast<int>(std::min<int64_t>(255, std::max<int64_t>(0,
        v + ((a * v * amount) >> 16) - ((b * (255 - v) * amount) >> 16) + detail)));
}

LObj::CPtr<Image::IImage> Uniform(int width, int height, uint8_t ink)
{
    return MakeGrayImage(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, ink));
}

class MultiscaleLocalContrast : public CTransformerTest<IParams> {
protected:
    MultiscaleLocalContrast()
        : CTransformerTest(L"Image.MultiscaleLocalContrastTransformer", L"Image.MultiscaleLocalContrastParams")
    {
    }
    // To be called before the first run. With both sigmas at zero the outcome rests on the pixel
    // rule and the levels alone.
    void NoSmoothing()
    {
        params->SetPreSmoothingSigma(0);
        params->SetLevelSmoothingSigma(0);
    }
};

} // namespace

TEST_F(MultiscaleLocalContrast, UniformImagesFollowThePixelRule)
{
    NoSmoothing();
    // Traced for 64 with gain 35, amount 110, width 50 and compression 40: lv = 73, a = 639, b =
    // 29, so 64 + 68 - 9 - 31 = 92. Ink 0 comes to -4 and ink 255 to 256 before the clamp.
    const int expected[5][2] = { { 0, 0 }, { 64, 92 }, { 128, 71 }, { 192, 57 }, { 255, 255 } };
    for (const auto& e : expected) {
        EXPECT_EQ(ReadPixels(Run(Uniform(40, 35, static_cast<uint8_t>(e[0])).Ptr()).Ptr()).At(17, 20), e[1]) << e[0];
    }
    // The rule over parameters, also where 32-bit products or the detail's conversion would overflow.
    const struct {
        // Compressions 257 and -307 are the last accepted values at either end; their neighbours
        // 258 and -308 are reported as errors further down. Amount 1846 is the largest for which
        // 4561 x 255 x amount still fits in a signed 32-bit integer, and 5000 is well past it.
        int gain, amount, width, compression;
    } cases[] = { { 35, 110, 50, 40 }, { 20, 100, 40, 20 }, { 0, 1846, 100, 257 }, { 35, 5000, 50, -307 },
        { 35, INT32_MAX, 1, 0 }, { 2000000000, 110, 50, 40 }, { -2000000000, -110, 60, 100 } };
    for (const auto& c : cases) {
        // The four fields are set for every case, so nothing carries over from the case before.
        params->SetDetailGain(c.gain);
        params->SetToneAmount(c.amount);
        params->SetToneWidth(c.width);
        params->SetLevelCompression(c.compression);
        for (const int v : { 0, 13, 64, 128, 200, 255 }) {
            const CPixels out = ReadPixels(Run(Uniform(33, 50, static_cast<uint8_t>(v)).Ptr()).Ptr());
            EXPECT_EQ(out.Data, std::vector<uint8_t>(out.Data.size(), static_cast<uint8_t>(UniformRule(v, c.gain, c.amount,
                c.width, c.compression)))) << v << " with " << c.gain << ", " << c.amount << ", " << c.width << ", " << c.compression;
        }
    }
}

TEST_F(MultiscaleLocalContrast, ANearlyNeutralColourBecomesNeutral)
{
    // Blue 100, green 105, red 110: chroma 10, at most 35 / 2. Unbalanced (its channels span nothing), the pixel
    // takes the brightness the gray road gives its ink.
    NoSmoothing();
    params->SetColorBalance(false);
    std::vector<uint8_t> bgr;
    // Both sides are above 32; at 32 the image would be passed through and the comparison would
    // say nothing about the neutral rule.
    for (int i = 0; i < 40 * 36; ++i) {
        bgr.insert(bgr.end(), { 100, 105, 110 });
    }
    const auto rgb = MakeRGBImage(40, 36, bgr);
    // The gray form is made with default conversion parameters and then run through the
    // transformer itself, so the expected value comes from the gray road and not from UniformRule.
    LObj::CPtr<Image::IImage> ink;
    Create<Image::IImageTransformer>(L"Image.ColorityConversionToGrayTransformer")
        ->Transform(ink, rgb.Ptr(), Create<LObj::IObject>(L"Image.ColorityConversionParams").Ptr(), nullptr);
    const int gray = ReadPixels(Run(ink.Ptr()).Ptr()).At(0, 0);
    const CPixels out = ReadPixels(Run(rgb.Ptr()).Ptr());
    ASSERT_EQ(out.Colority, Image::C_RGB);
    // The gray result is ink and the channels are brightness, hence the complement. The three
    // channels share one value, which is what makes the pixel neutral.
    EXPECT_EQ(out.Data, std::vector<uint8_t>(out.Data.size(), static_cast<uint8_t>(255 - gray)));
    // Balanced, the same image cannot be: it comes back gray, as the gray road makes it.
    params->SetColorBalance(true);
    EXPECT_SAME_IMAGE(Run(rgb.Ptr()).Ptr(), Run(ink.Ptr()).Ptr());
}

TEST_F(MultiscaleLocalContrast, ABlueChannelOfFortyLevelsComesBackGray)
{
    CPixels photo = ReadPixels(MakeRandomImage(Image::C_RGB, 64, 48, 21).Ptr());
    // Pixels are stored blue, green, red, so a step of 3 from index 0 touches blue alone. The
    // remainder 0 to 40 puts it between 90 and 130.
    for (size_t i = 0; i < photo.Data.size(); i += 3) {
        photo.Data[i] = static_cast<uint8_t>(90 + photo.Data[i] % 41);
    }
    const auto image = ImageFromPixels(photo);
    EXPECT_EQ(Run(image.Ptr())->GetColority(), Image::C_Gray);
    // The same pixels stay in colour once balancing is off, which ties the gray result above to
    // the balance.
    params->SetColorBalance(false);
    EXPECT_EQ(Run(image.Ptr())->GetColority(), Image::C_RGB);
    // A full-range photo is balanced and stays in colour, also with no neutral chroma at all.
    params->SetColorBalance(true);
    params->SetNeutralChroma(0);
    const auto full = MakeRandomImage(Image::C_RGB, 64, 48, 22);
    EXPECT_EQ(Run(full.Ptr())->GetColority(), Image::C_RGB);
}

TEST_F(MultiscaleLocalContrast, StripInvariant)
{
    for (const int colority : { Image::C_Gray, Image::C_RGB }) {
        const auto source = MakeRandomImage(colority, 150, 90, 30 + colority);
        const CPixels whole = ExpectStripInvariant(source.Ptr(), Runner());
        EXPECT_EQ(whole.Colority, colority);
        // An image passed through would be strip invariant too, so the pixels must also differ
        // from the source.
        EXPECT_NE(whole.Data, ReadPixels(source.Ptr()).Data);
    }
}

TEST_F(MultiscaleLocalContrast, SmallAndBitonalImagesComeBackAsTheyAreWithTheConverterAppended)
{
    // Either side at 32 is enough to be passed through; 33 x 33 is the smallest square that is
    // worked on.
    const LObj::CPtr<Image::IImage> images[] = { MakeRandomImage(Image::C_BW, 200, 200, 1), Uniform(32, 200, 9),
        Uniform(200, 32, 9), MakeRandomImage(Image::C_RGB, 40, 32, 2) };
    for (const auto& image : images) {
        const auto chain = MakeChain();
        EXPECT_EQ(Run(image.Ptr(), chain.Ptr()).Ptr(), image.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    }
    const auto chain = MakeChain();
    // A processed image gets one step as well, so the number of steps does not tell the two
    // outcomes apart.
    Run(Uniform(33, 33, 9).Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
}

TEST_F(MultiscaleLocalContrast, BadInputIsReportedInOrder)
{
    LObj::CPtr<Image::IImage> result;
    const auto small = Uniform(33, 33, 9);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "multiscalelocalcontrasttransformer", 30);
    // The converter is appended before the parameter object is looked at.
    const auto chain = MakeChain();
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, small.Ptr(), nullptr, chain.Ptr()), "multiscalelocalcontrasttransformer", 33);
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    // Another interface fails only once the image is one the transformer works on.
    const auto other = Create<LObj::IObject>(L"Image.GaussSmoothingParams");
    // A side of 32 returns before the cast, so the wrong interface goes unnoticed here and is
    // reported on the next call with 33 x 33.
    transformer->Transform(result, Uniform(32, 40, 9).Ptr(), other.Ptr(), nullptr);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, small.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // 33 x 33 allows 6 levels, so the pyramid has 5 and start level 5 has nothing to start from.
    params->SetStartLevel(5);
    EXPECT_INTERNAL_ERROR(Run(small.Ptr()), "minmaxpyramid", 96);
    // Level 4 is the last of the five, counted from 0. It also clears the pyramid error, which the
    // following cases must not run into.
    params->SetStartLevel(4);
    EXPECT_NO_REPORT(Run(small.Ptr()));
    for (const int compression : { 258, -308, INT32_MAX, INT32_MIN }) {
        params->SetLevelCompression(compression);
        EXPECT_INTERNAL_ERROR(Run(small.Ptr()), "multiscalelocalcontrasttransformer", 45);
    }
    // The compression has to be valid again, or its check would be reported in place of the tone
    // width's.
    params->SetLevelCompression(40);
    // 0.8 x -13 + 10 = -0.4, which has no real square root.
    params->SetToneWidth(-13);
    EXPECT_INTERNAL_ERROR(Run(small.Ptr()), "shadowshighlightstables", 27);
}

TEST(MultiscaleLocalContrastParams, ArchiveInDeclarationOrder)
{
    LoadTessel();
    const auto params = Create<IParams>(L"Image.MultiscaleLocalContrastParams");
    params->SetDetailGain(-1);
    params->SetToneAmount(2);
    params->SetToneWidth(3);
    params->SetLevelRangeThreshold(4);
    params->SetLevelMeanWeight(5);
    params->SetPreSmoothingSigma(0.25);
    params->SetStartLevel(7);
    params->SetLevelSmoothingSigma(-8.5);
    params->SetLevelCompression(9);
    params->SetNeutralChroma(10);
    params->SetColorBalance(false);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // One leading byte, five integers from offset 1, two doubles from 21, three integers from 37
    // and the flag at 49.
    ASSERT_EQ(bytes.size(), 1u + 49);
    int32_t ints[5];
    double sigmas[2];
    int32_t tail[3];
    // Copied out because the offsets are odd, so reading through a typed pointer would be
    // misaligned.
    std::memcpy(ints, &bytes[1], sizeof ints);
    std::memcpy(sigmas, &bytes[21], sizeof sigmas);
    std::memcpy(tail, &bytes[37], sizeof tail);
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 5), std::vector<int32_t>({ -1, 2, 3, 4, 5 }));
    EXPECT_EQ(sigmas[0], 0.25);
    EXPECT_EQ(sigmas[1], -8.5);
    // The archive holds compression, start level, chroma: the start level comes after both sigmas,
    // unlike in the order of the setter calls above.
    EXPECT_EQ(std::vector<int32_t>(tail, tail + 3), std::vector<int32_t>({ 9, 7, 10 }));
    EXPECT_EQ(bytes[49], 0);

    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_FALSE(loaded.IsNull());
    EXPECT_EQ(SerializeBytes(loaded.Ptr()), bytes);
    EXPECT_EQ(loaded->GetStartLevel(), 7);
    EXPECT_EQ(loaded->GetLevelSmoothingSigma(), -8.5);
    EXPECT_FALSE(loaded->GetColorBalance());

    std::vector<uint8_t> bad = bytes;
    // The flag byte must be 0 or 1. The same object is loaded again afterwards with 1, which shows
    // that a failed load does not stop a later one.
    bad[49] = 2;
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), bad, L"msparams"), L"ERR_BAD_ARCHIVE", L"msparams");
    bad[49] = 1;
    DeserializeBytes(loaded.Ptr(), bad);
    EXPECT_TRUE(loaded->GetColorBalance());
}

TEST(MultiscaleLocalContrastParams, CreatorTables)
{
    LoadTessel();
    const auto creator = Create<Image::IMultiscaleLocalContrastParamsCreator>(L"Image.MultiscaleLocalContrastParamsCreator");
    const auto defaults = Create<IParams>(L"Image.MultiscaleLocalContrastParams");
    // The middle grade of the three scales equals a freshly created parameter object.
    EXPECT_EQ(SerializeBytes(creator->CreateParams(3, 3, 3).Ptr()), SerializeBytes(defaults.Ptr()));
    // The first argument picks gain, amount and width, the second the compression, the third the
    // neutral chroma. The rows with mixed grades show which argument drives which field; rows of
    // equal grades could not.
    const struct {
        int s, c, u;
        int gain, amount, width, compression, chroma;
    } cases[] = { { 1, 1, 1, 20, 100, 40, 20, 25 }, { 5, 5, 5, 50, 120, 60, 50, 45 }, { 2, 4, 1, 27, 105, 45, 45, 25 },
        { 4, 2, 5, 43, 115, 55, 30, 45 } };
    for (const auto& c : cases) {
        const auto made = creator->CreateParams(c.s, c.c, c.u);
        // Fields not set here keep their defaults, so equal archives also prove that the creator
        // leaves those alone.
        const auto expected = Create<IParams>(L"Image.MultiscaleLocalContrastParams");
        expected->SetDetailGain(c.gain);
        expected->SetToneAmount(c.amount);
        expected->SetToneWidth(c.width);
        expected->SetLevelCompression(c.compression);
        expected->SetNeutralChroma(c.chroma);
        EXPECT_EQ(SerializeBytes(made.Ptr()), SerializeBytes(expected.Ptr())) << c.s << c.c << c.u;
    }
    // Tested in the order strength, compression, neutral.
    const struct {
        // Grades run from 1 to 5, and 0 and 6 are the nearest values outside. Rows with several
        // bad grades, such as 3, 0, 6, show which check comes first.
        int s, c, u, line;
    } failures[] = { { 0, 0, 0, 21 }, { 6, 3, 3, 21 }, { 3, 0, 6, 22 }, { 3, 6, 3, 22 }, { 1, 5, 0, 23 }, { 5, 1, 6, 23 } };
    for (const auto& f : failures) {
        EXPECT_INTERNAL_ERROR(creator->CreateParams(f.s, f.c, f.u), "multiscalelocalcontrastparamscreator", f.line);
    }
}
