// The three colority conversions and their parameters through the loader and the factory: the table of
// all nine conversions against per-pixel references, the hand-worked examples, the failures and the
// archive versions 0 and 1.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "icolorityconversionparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the conversions to bitonal, gray and RGB and compares every result with a reference
// computed pixel by pixel. Convert creates the transformer for the target and hands it the
// fixture's shared params, so the threshold and the gray inversion stay as last set. Expected
// applies the same rules to the source's pixels read beforehand. Further tests cover coordinate
// steps, failures and both archive versions. The names are indexed by target colority, so their
// order must follow C_BW, C_Gray, C_RGB.
const wchar_t* const ToName[3] = { L"Image.ColorityConversionToRLETransformer", L"Image.ColorityConversionToGrayTransformer",
    L"Image.ColorityConversionToRGBTransformer" };

class Conversion : public CTransformerTest<Image::IColorityConversionParams> {
protected:
    // No transformer name is given because the target varies from call to call; tests go through
    // Convert or create one from ToName.
    Conversion() : CTransformerTest(nullptr, L"Image.ColorityConversionParams") {}

    LObj::CPtr<Image::IImage> Convert(int to, const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        Create<Image::IImageTransformer>(ToName[to])->Transform(result, image, params.Ptr(), chain);
        return result;
    }
};

// Ink of every pixel (bitonal black 255), then the target's rule.
CPixels Expected(const CPixels& source, int to, uint8_t threshold, bool brightness)
{
    CPixels out = MakePixels(to, source.Width, source.Height);
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            int ink = source.Colority == Image::C_BW ? (source.At(x, y) ? 255 : 0) : source.At(x, y);
            if (source.Colority == Image::C_RGB) {
                // Ink runs against brightness: a white pixel has ink 0 and a black one 255. The
                // channels are passed as blue, green, red.
                ink = Image::InkDensityOf(source.At(x, y, 0), source.At(x, y, 1), source.At(x, y, 2));
            }
            for (int c = 0; c < out.Channels(); ++c) {
                // A bitonal source is copied to bitonal without the threshold; otherwise ink equal
                // to the threshold is already black. Ink 200 at threshold 127, for example, gives
                // 1 in bitonal, 200 in gray or 55 when brightness is asked for, and 55 in each RGB
                // channel when the source is not RGB itself.
                out.At(x, y, c) = to == Image::C_BW ? (source.Colority == Image::C_BW ? source.At(x, y) : ink >= threshold)
                    : to == Image::C_Gray ? (brightness ? 255 - ink : ink)
                    : (source.Colority == Image::C_RGB ? source.At(x, y, c) : 255 - ink);
            }
        }
    }
    return out;
}

} // namespace

TEST_F(Conversion, NewParameters)
{
    EXPECT_EQ(params->GetThreshold(), 127);
    EXPECT_FALSE(params->GetInvertedGray());
    params->SetThreshold(0);
    params->SetInvertedGray(true);
    EXPECT_EQ(params->GetThreshold(), 0);
    EXPECT_TRUE(params->GetInvertedGray());
}

TEST_F(Conversion, AllNineAgreeWithPixels)
{
    for (int from : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(from, 41, 13, 70 + from);
        const CPixels pixels = ReadPixels(source.Ptr());
        for (int to : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            // The two settings differ in both values at once. The threshold may affect only a
            // bitonal target and the flag only a gray one, so Expected ignores whichever does not
            // apply.
            for (const auto& setting : { std::make_pair(uint8_t(127), false), std::make_pair(uint8_t(40), true) }) {
                SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " threshold " + std::to_string(setting.first));
                params->SetThreshold(setting.first);
                params->SetInvertedGray(setting.second);
                const LObj::CPtr<Image::IImage> result = Convert(to, source.Ptr());
                EXPECT_EQ(result->GetColority(), to);
                EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Expected(pixels, to, setting.first, setting.second));
                // The same colority comes back as the very same object (gray only when ink is asked for).
                EXPECT_EQ(result.Ptr() == source.Ptr(), from == to && !(to == Image::C_Gray && setting.second));
            }
        }
    }
}

TEST_F(Conversion, StripsComeOutTheSameInAnyOrder)
{
    params->SetThreshold(90);
    for (int from : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        // Wide, so that the result's strips are a few rows high.
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(from, 12000, 30, 80 + from);
        const CPixels pixels = ReadPixels(source.Ptr());
        for (int to : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            // For bitonal and RGB targets both passes must give the same pixels, because the flag
            // concerns gray alone.
            for (bool brightness : { false, true }) {
                SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + (brightness ? ", brightness" : ""));
                params->SetInvertedGray(brightness);
                // A lambda replaces the fixture's Runner here, since it has to carry the current
                // target into Convert.
                const CPixels result = ExpectStripInvariant(source.Ptr(), [&](const Image::IImage* image) { return Convert(to, image); });
                EXPECT_SAME_PIXELS(result, Expected(pixels, to, 90, brightness));
            }
        }
    }
}

TEST_F(Conversion, HandWorkedExamples)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, { 255, 255, 255, 0, 0, 0 });
    // The white pixel comes first and has ink 0, the black one ink 255; with the flag set below,
    // the same pair reads 255, 0.
    EXPECT_EQ(ReadPixels(Convert(Image::C_Gray, rgb.Ptr()).Ptr()).Data, std::vector<uint8_t>({ 0, 255 }));
    params->SetInvertedGray(true);
    EXPECT_EQ(ReadPixels(Convert(Image::C_Gray, rgb.Ptr()).Ptr()).Data, std::vector<uint8_t>({ 255, 0 }));

    // Threshold 127 of a fresh object: 126 white, 127 black; a black last pixel ends its run at the width.
    params = Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    EXPECT_IMAGE_ART(Convert(Image::C_BW, MakeGrayImage(4, 1, { 126, 127, 0, 255 }).Ptr()).Ptr(), { ".#.#" });
    // Zero is no ink, so the row stays white and has no run at all.
    EXPECT_IMAGE_ART(Convert(Image::C_BW, MakeGrayImage(5, 1, { 0, 0, 0, 0, 0 }).Ptr()).Ptr(), { "....." });

    // A bitonal row without runs: all white RGB and all 0 gray.
    const LObj::CPtr<Image::IImage> white = MakeBWImage({ "...." });
    EXPECT_EQ(ReadPixels(Convert(Image::C_RGB, white.Ptr()).Ptr()).Data, std::vector<uint8_t>(12, 255));
    // The fresh parameters leave the inversion off, so gray holds ink and white comes out as 0,
    // not 255.
    EXPECT_EQ(ReadPixels(Convert(Image::C_Gray, white.Ptr()).Ptr()).Data, std::vector<uint8_t>(4, 0));
}

TEST_F(Conversion, InkFromColourAndBrightnessFromGrayGoThroughTheInversionByName)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 5, 3, 2);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 5, 3, 2);
    // The inversion is called only when the wanted form differs from the one at hand. RGB leads to
    // brightness, so asking for ink inverts it; gray holds ink, so asking for brightness inverts
    // it. The other two cases must not call it.
    const struct {
        const Image::IImage* image;
        bool brightness;
        bool inverts;
    } cases[] = { { rgb.Ptr(), false, true }, { rgb.Ptr(), true, false }, { gray.Ptr(), true, true }, { gray.Ptr(), false, false } };
    for (const auto& c : cases) {
        params->SetInvertedGray(c.brightness);
        // The log gathers calls across conversions, so it is emptied just before the one being
        // counted.
        Gesso::Test::ClearRunByNameLog();
        Convert(Image::C_Gray, c.image);
        const auto log = Gesso::Test::GetRunByNameLog();
        // This must stop the test on a mismatch, because log[0] is read next.
        ASSERT_EQ(log.size(), c.inverts ? 1u : 0u);
        if (c.inverts) {
            EXPECT_EQ(log[0].Transformer, "Image.InversionTransformer");
            EXPECT_EQ(log[0].ParamsClass, "Image.InversionParams");
        }
    }
}

TEST_F(Conversion, AppendTheIdentity)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 2);
    for (int to : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        // The target gray returns the source itself here, yet it must still append its identity
        // step.
        Convert(to, gray.Ptr(), chain.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "identity 6x4" }));
        CSize size;
        // The result size is given without parameters, as no conversion changes it.
        EXPECT_TRUE(Create<Image::IImageTransformer>(ToName[to])->GetResultSize(CSize(6, 4), nullptr, size));
        EXPECT_EQ(size, CSize(6, 4));
    }
}

TEST_F(Conversion, Failures)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 2);
    // The stub wraps a valid gray image but is refused by all three conversions, at a different
    // check from the null image.
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    const auto other = Create<LObj::IObject>(L"Image.InversionParams");
    const auto toGray = Create<Image::IImageTransformer>(ToName[Image::C_Gray]);
    const auto toRGB = Create<Image::IImageTransformer>(ToName[Image::C_RGB]);
    const auto toBW = Create<Image::IImageTransformer>(ToName[Image::C_BW]);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(toGray->Transform(result, gray.Ptr(), nullptr, nullptr), "colorityconvertertogray", 26);
    EXPECT_INTERNAL_ERROR(toGray->Transform(result, nullptr, params.Ptr(), nullptr), "colorityconvertertogray", 35);
    // Parameters of a foreign class are reported from the shared error code, not by the conversion
    // itself.
    EXPECT_INTERNAL_ERROR(toGray->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(toGray->Transform(result, strange.Ptr(), params.Ptr(), nullptr), "colorityconvertertogray", 66);
    EXPECT_INTERNAL_ERROR(toBW->Transform(result, gray.Ptr(), nullptr, nullptr), "colorityconvertertorle", 26);
    EXPECT_INTERNAL_ERROR(toBW->Transform(result, nullptr, params.Ptr(), nullptr), "colorityconvertertorle", 35);
    EXPECT_INTERNAL_ERROR(toBW->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(toBW->Transform(result, strange.Ptr(), params.Ptr(), nullptr), "colorityconvertertorle", 59);
    EXPECT_INTERNAL_ERROR(toRGB->Transform(result, nullptr, params.Ptr(), nullptr), "colorityconvertertorgb", 29);
    EXPECT_INTERNAL_ERROR(toRGB->Transform(result, strange.Ptr(), nullptr, nullptr), "colorityconvertertorgb", 52);
    // The conversion to RGB reads no parameters at all.
    EXPECT_NO_REPORT(toRGB->Transform(result, gray.Ptr(), other.Ptr(), nullptr));
    EXPECT_NO_REPORT(toRGB->Transform(result, gray.Ptr(), nullptr, nullptr));
}

TEST_F(Conversion, ArchiveVersions)
{
    params->SetThreshold(200);
    params->SetInvertedGray(true);
    // The layout is the version, the threshold and the flag, one byte each.
    EXPECT_EQ(SerializeBytes(params.Ptr()), std::vector<uint8_t>({ 1, 200, 1 }));
    const auto copy = RoundTrip(params.Ptr());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetThreshold(), 200);
    EXPECT_TRUE(copy->GetInvertedGray());

    // Version 0 leads with a small value 0 to 2, read and dropped.
    const auto loaded = Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    for (uint8_t discarded : { 0, 1, 2 }) {
        // After the version byte 0 come the dropped value, the threshold 9 and the flag 0. The
        // same object is loaded each time, so every load must overwrite both fields.
        EXPECT_NO_REPORT(DeserializeBytes(loaded.Ptr(), { 0, discarded, 9, 0 }));
        EXPECT_EQ(loaded->GetThreshold(), 9);
        EXPECT_FALSE(loaded->GetInvertedGray());
    }
    // The value is dropped but still checked: 3 is out of its range and fails the load.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 3, 9, 0 }, L"old"), L"ERR_BAD_ARCHIVE", L"old");
    // A small value beyond one byte: 0xFF and -1 as int32, taken as unsigned.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0 }, L"old"), L"ERR_BAD_ARCHIVE", L"old");
    // A flag byte of 2 is refused rather than taken as true.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 1, 9, 2 }, L"flag"), L"ERR_BAD_ARCHIVE", L"flag");
    // An unknown version gets an error of its own, distinct from damaged content.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 2, 9, 0 }), L"ERR_BAD_ARCHIVE_VERSION");
    // The data ends before the flag, so a truncated archive is reported as a bad one.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 1, 9 }), L"ERR_BAD_ARCHIVE");
}
