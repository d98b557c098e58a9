// Brightness and contrast through the loader: the curves' worked values, the folded table against the five
// tables written here from the formulas, gray and RGB in any row order, the creator, the archive, bad input.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "iautolevelsparams.h"
#include "ibrightnesscontrastcorrectionparams.h"
#include "igausssmoothingparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs images through the brightness and contrast transformer and compares the resulting bytes
// with curves computed here in plain integer and double arithmetic. Settings travel from CSettings
// through Set into the fixture's shared params, Table turns a ramp image into a 256-entry table,
// and Curve gives the expected entry. The curves work on brightness, so gray images, which hold
// ink, are reversed before and after. Since params keeps its values between runs, Set must come
// before a run that depends on them. Other tests cover bitonal images, converter chains, settings
// derived from auto levels, the stored form and the reports for bad input.
struct CSettings {
    int brightness, contrast, exposure, highlights, shadows;
};

// curve(i) of each setting from the formulas, then the four summed at i and contrast applied to the sum.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
// Tangent of an angle that goes from 45 degrees at setting 0 to 70 degrees at both 100 and -100.
// Settings 50 and -50 both give 57.5 degrees, a slope of about 1.57, so the sign is lost here and
// the callers use it to pick the point the line turns about. At 0 the slope is 1 only up to
// rounding, and a product cut to an integer could land one short, so the callers return i itself
// for 0.
double Slope(int p)
{
    const double degrees = p > 0 ? 25.0 * p * 0.01 + 45.0 : -25.0 * (p + 100) * 0.01 + 70.0;
    return std::tan(degrees * 0.017453292519943295);
}
// The division cuts the quotient before 255 is taken off, so the shift rounds downwards: 10 gives
// 56100 / 200 = 280, a shift of 25, but -10 gives 45900 / 200 = 229, a shift of -26.
int Brightness(int p, int i) { return Clamp(i + (p + 100) * 510 / 200 - 255, 0, 255); }
int Contrast(int p, int i)
{
    if (p > 0) {
        const double t = Slope(p);
        // The second term keeps 128 in place whatever the slope. At setting 100 the slope is about
        // 2.747, so 100 becomes 274.7 - 223.7, cut to 51.
        return Clamp(static_cast<int>(i * t + (1 - t) * 128.0), 0, 255);
    }
    // Half the width of the output range around 128. At -50 it is (127 + 1) / 2 = 64, so the
    // output spans 64 to 192 and 100 becomes 64 + 12800 / 255 = 114. At -100 it is 0 and every
    // input becomes 128.
    const int w = ((p + 100) * 255 / 100 + 1) / 2;
    return p < 0 ? Clamp(128 - w + 2 * w * i / 255, 0, 255) : i;
}
// Positive settings turn the line about 0 and cut it at 255; negative ones turn it about 255 and
// cut it at 0. At -100 input 162 falls just below 0 and gives 0, while 163 gives about 2.2, cut to
// 2.
int Exposure(int p, int i)
{
    const double t = Slope(p);
    return p > 0 ? std::min(static_cast<int>(i * t), 255) : p < 0 ? std::max(static_cast<int>(i * t + (1 - t) * 255.0), 0) : i;
}
int Highlights(int p, int i)
{
    const double t = Slope(p);
    if (i < 128 || p == 0) {
        return i;
    }
    // Bounds of 255 and 128 keep the upper half within itself. A positive setting holds 128 fixed,
    // so at 100 input 160 becomes 215; a negative one holds 255 fixed, so at -100 input 200 would
    // reach 103 and is stopped at 128.
    return p > 0 ? std::min(static_cast<int>(i * t + (1 - t) * 128.0), 255) : std::max(static_cast<int>(i * t + (1 - t) * 255.0), 128);
}
int Shadows(int p, int i)
{
    const double t = Slope(p);
    if (i >= 128 || p == 0) {
        return i;
    }
    // The mirror of Highlights: the result stays within 0..128. A positive setting holds 0 fixed,
    // so at 100 input 64 would reach 175 and is stopped at 128; a negative one holds 128 fixed, so
    // at -100 input 100 becomes 51.
    return p > 0 ? std::min(static_cast<int>(i * t), 128) : std::max(static_cast<int>(i * t + (1 - t) * 128.0), 0);
}
// Each curve adds its own clamped change at b and none reads another's result: at b = 250
// brightness 10 adds 5, not 25. Contrast has to come last. With brightness and contrast both 20,
// input 100 goes to 151 and then 155, while contrast first would give 94 and then 145.
int Curve(const CSettings& s, int b)
{
    const int u = Clamp(b + (Brightness(s.brightness, b) - b) + (Exposure(s.exposure, b) - b)
            + (Highlights(s.highlights, b) - b) + (Shadows(s.shadows, b) - b), 0, 255);
    return Clamp(Contrast(s.contrast, u), 0, 255);
}

class BrightnessContrast : public CTransformerTest<Image::IBrightnessContrastCorrectionParams> {
protected:
    BrightnessContrast()
        : CTransformerTest(L"Image.BrightnessContrastCorrectionTransformer", L"Image.BrightnessContrastCorrectionParams")
    {
    }

    // The setters take any value; a setting outside -100..100 is reported when a gray or RGB image
    // is run. All five are written, so nothing is left over from an earlier call.
    void Set(const CSettings& s)
    {
        params->SetBrightness(s.brightness);
        params->SetContrast(s.contrast);
        params->SetExposure(s.exposure);
        params->SetHighlights(s.highlights);
        params->SetShadows(s.shadows);
    }

    // The brightness every RGB byte 0..255 comes out as.
    std::vector<int> Table(const CSettings& s)
    {
        Set(s);
        // Pixel n gets three bytes of value n, so one row of 256 pixels covers every input, and
        // the three output channels must agree because one table serves them all.
        std::vector<uint8_t> ramp(256 * 3);
        for (int i = 0; i < 256 * 3; ++i) {
            ramp[i] = static_cast<uint8_t>(i / 3);
        }
        const CPixels out = ReadPixels(Run(MakeRGBImage(256, 1, ramp).Ptr()).Ptr());
        std::vector<int> table(256);
        for (int i = 0; i < 256; ++i) {
            table[i] = out.At(i, 0, 0);
            EXPECT_EQ(out.At(i, 0, 1), table[i]);
            EXPECT_EQ(out.At(i, 0, 2), table[i]);
        }
        return table;
    }
};

TEST_F(BrightnessContrast, WorkedCurveValues)
{
    const struct {
        CSettings s;
        std::vector<std::pair<int, int>> values;
    } cases[] = {
        { { 0, 0, 0, 0, 0 }, { { 0, 0 }, { 77, 77 }, { 255, 255 } } },
        { { 10, 0, 0, 0, 0 }, { { 0, 25 }, { 100, 125 }, { 255, 255 } } },
        { { -10, 0, 0, 0, 0 }, { { 0, 0 }, { 100, 74 }, { 255, 229 } } },
        { { 1, 0, 0, 0, 0 }, { { 100, 102 } } },
        { { -1, 0, 0, 0, 0 }, { { 100, 97 } } },
        { { 0, -100, 0, 0, 0 }, { { 0, 128 }, { 200, 128 }, { 255, 128 } } },
        { { 0, -50, 0, 0, 0 }, { { 0, 64 }, { 32, 80 }, { 100, 114 }, { 128, 128 }, { 255, 192 } } },
        { { 0, 100, 0, 0, 0 }, { { 100, 51 }, { 128, 128 }, { 160, 215 } } },
        { { 0, 50, 0, 0, 0 }, { { 64, 27 }, { 200, 241 } } },
        { { 0, 0, 100, 0, 0 }, { { 32, 87 }, { 64, 175 }, { 93, 255 }, { 255, 255 } } },
        { { 0, 0, -100, 0, 0 }, { { 0, 0 }, { 162, 0 }, { 163, 2 }, { 200, 103 } } },
        { { 0, 0, 0, 100, 0 }, { { 0, 0 }, { 128, 128 }, { 160, 215 } } },
        { { 0, 0, 0, -100, 0 }, { { 160, 128 }, { 200, 128 } } },
        { { 0, 0, 0, 0, 100 }, { { 32, 87 }, { 64, 128 }, { 128, 128 }, { 255, 255 } } },
        { { 0, 0, 0, 0, -100 }, { { 32, 0 }, { 100, 51 } } },
        { { 20, 20, 0, 0, 0 }, { { 0, 36 }, { 100, 155 } } },
    };
    // These expected values are literal numbers, so a mistake shared by the transformer and the
    // formulas above would still show up here.
    for (const auto& c : cases) {
        const std::vector<int> table = Table(c.s);
        for (const auto& v : c.values) {
            EXPECT_EQ(table[v.first], v.second) << c.s.brightness << " " << c.s.contrast << " " << c.s.exposure << " "
                                                << c.s.highlights << " " << c.s.shadows << " at " << v.first;
        }
    }
    // Ink density 155 is brightness 100: brightness 10 makes it 125, ink 130.
    Set({ 10, 0, 0, 0, 0 });
    EXPECT_EQ(ReadPixels(Run(MakeGrayImage(1, 1, { 155 }).Ptr()).Ptr()).At(0, 0), 130);
}

TEST_F(BrightnessContrast, FoldedTableEqualsTheFiveCurves)
{
    std::vector<CSettings> settings;
    // Each setting is swept alone in steps of 10, which shows which curve is at fault when one
    // differs.
    for (int p = -100; p <= 100; p += 10) {
        settings.push_back({ p, 0, 0, 0, 0 });
        settings.push_back({ 0, p, 0, 0, 0 });
        settings.push_back({ 0, 0, p, 0, 0 });
        settings.push_back({ 0, 0, 0, p, 0 });
        settings.push_back({ 0, 0, 0, 0, p });
        for (int q = -100; q <= 100; q += 10) {
            // Dividing by 20 and multiplying by 10 keeps the derived settings within -100..100 and
            // on multiples of ten: p = 10 and q = 20 give 30 / 20 * 10 = 10.
            settings.push_back({ p, q, (p + q) / 20 * 10, -q, (q - p) / 20 * 10 });
        }
    }
    // Five values for each of five settings make 3125 combinations, including those where several
    // curves reach their bounds at once.
    for (int a = -100; a <= 100; a += 50) {
        for (int b = -100; b <= 100; b += 50) {
            for (int c = -100; c <= 100; c += 50) {
                for (int d = -100; d <= 100; d += 50) {
                    for (int e = -100; e <= 100; e += 50) {
                        settings.push_back({ a, b, c, d, e });
                    }
                }
            }
        }
    }
    for (const CSettings& s : settings) {
        const std::vector<int> table = Table(s);
        for (int b = 0; b < 256; ++b) {
            // An assertion that ends the test at the first difference, since one wrong curve could
            // otherwise report up to 256 entries for each of thousands of settings.
            ASSERT_EQ(table[b], Curve(s, b)) << s.brightness << " " << s.contrast << " " << s.exposure << " "
                                              << s.highlights << " " << s.shadows << " at " << b;
        }
    }
}

TEST_F(BrightnessContrast, GrayAndRGBInAnyRowOrder)
{
    const CSettings s = { 20, 30, 0, 10, -20 };
    Set(s);
    unsigned seed = 5;
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        // A single column, a wide image, a single row, and an image with no columns, whose
        // expected data needs no change.
        for (const CSize size : { CSize(1, 9), CSize(300, 7), CSize(17, 1), CSize(0, 3) }) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, size.Width, size.Height, seed++);
            CPixels expected = ReadPixels(image.Ptr());
            for (uint8_t& v : expected.Data) {
                // Gray bytes are ink, so the value is turned into brightness, put through the
                // curve and turned back; RGB bytes go through it directly.
                v = static_cast<uint8_t>(colority == Image::C_Gray ? 255 - Curve(s, 255 - v) : Curve(s, v));
            }
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), expected);
        }
    }
}

TEST_F(BrightnessContrast, BitonalAndConverterChains)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##." });
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // The result is the source object itself, not an equal copy, yet the chain still receives its
    // identity step.
    EXPECT_EQ(Run(bw.Ptr(), chain.Ptr()).Ptr(), bw.Ptr());
    // Out of range settings pass on bitonal images.
    params->SetContrast(101);
    // This run is given no chain, so the one checked below still holds a single step.
    EXPECT_EQ(Run(bw.Ptr()).Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 4x2" });
}

TEST_F(BrightnessContrast, Creator)
{
    const auto creator = Create<Image::IBrightnessContrastParamsCreator>(L"Image.BrightnessContrastParamsCreator");
    const auto identity = creator->CreateIdentityParams();
    // The bitwise OR is 0 only when all five settings are 0, negative values included.
    EXPECT_EQ(identity->GetBrightness() | identity->GetContrast() | identity->GetExposure() | identity->GetHighlights()
            | identity->GetShadows(), 0);
    // A dull page between brightness 100 and 200 gets the settings of its auto levels.
    std::vector<uint8_t> bgr;
    for (int i = 0; i < 101 * 3; ++i) {
        bgr.push_back(static_cast<uint8_t>(100 + i / 3));
    }
    const LObj::CPtr<Image::IImage> image = MakeRGBImage(101, 1, bgr);
    const auto autoLevels = Create<Image::IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    for (bool strong : { false, true }) {
        const auto levels = strong ? autoLevels->CreateStrongLevelsParams(image.Ptr()) : autoLevels->CreateLevelsParams(image.Ptr());
        const int b = levels->GetInputBlackLevel(), w = levels->GetInputWhiteLevel();
        const auto p = strong ? creator->CreateStrongParams(image.Ptr()) : creator->CreateParams(image.Ptr());
        // The midpoint of the two levels decides the brightness. Levels 0 and 255 give 50 - 50 =
        // 0; levels 100 and 200 would give 50 - 58 = -8.
        EXPECT_EQ(p->GetBrightness(), 50 - (b + w) * 100 / 510);
        // The long factor is 4 / pi, so a full range of 255, whose arctangent is pi / 4, maps to
        // about 0. A range of 100 would give about 274.3 - 180, cut to 94.
        EXPECT_EQ(p->GetContrast(), static_cast<int>(std::atan(255.0 / (w - b)) * 180.0 * 1.2732395447351628 - 180.0));
        EXPECT_GT(p->GetContrast(), 0);
    }
}

TEST_F(BrightnessContrast, ParametersArchive)
{
    Set({ -3, 101, 7, -100, 55 });
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // One leading byte and five 4-byte integers, 21 in all. Contrast is the second integer and
    // starts at byte 1 + 4 = 5, which is not aligned for an int32_t, hence the memcpy. Its value
    // of 101 is out of range but must be stored and loaded unchanged.
    ASSERT_EQ(bytes.size(), 1u + 5 * 4);
    int32_t contrast = 0;
    std::memcpy(&contrast, &bytes[5], 4);
    EXPECT_EQ(contrast, 101);
    const auto loaded = Create<Image::IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetBrightness(), -3);
    EXPECT_EQ(loaded->GetContrast(), 101);
    EXPECT_EQ(loaded->GetExposure(), 7);
    EXPECT_EQ(loaded->GetHighlights(), -100);
    EXPECT_EQ(loaded->GetShadows(), 55);
}

TEST_F(BrightnessContrast, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 20, 10, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "brightnesscontrastcorrectiontransformer", 17);
    // The converter is on the chain before the missing parameters are reported.
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, chain.Ptr()), "brightnesscontrastcorrectiontransformer", 22);
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 20x10" });
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    // An object of another parameter type is refused rather than read as if it held these
    // settings.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, rgb.Ptr(), other.Ptr(), nullptr), "errors", 148);
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    EXPECT_INTERNAL_ERROR(Run(strange.Ptr()), "brightnesscontrastcorrectiontransformer", 37);
    // The nearest values outside each end of the allowed range.
    for (int bad : { 101, -101 }) {
        // One setting at a time is out of range while the others are 0, so each one has to be
        // checked by itself. The report comes from Run, before a pixel is read.
        for (int field = 0; field < 5; ++field) {
            CSettings s = { 0, 0, 0, 0, 0 };
            (&s.brightness)[field] = bad;
            Set(s);
            EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "brightnesscontrastcorrector", 73);
            EXPECT_INTERNAL_ERROR(Run(rgb.Ptr()), "brightnesscontrastcorrector", 73);
        }
    }
}

} // namespace
