// The unsharp mask and the sigma filter through the loader: the unsharp rule per sample over the engine's blurred
// copy, parameters read at each fetch; the sigma filter's worked pages, its mark, what comes back as it is, the
// merge's rows in any order and its chroma kept inside the cube; setters and archives.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "isigmafilterparams.h"
#include "iunsharpmaskparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Tests two filters, each with its own fixture and params. For the unsharp mask, Blurred gets the
// engine's Gaussian copy and Sharpened applies the rule to it, so a mismatch points to the
// sharpening and not to the blur. The sigma filter has no such reference: it is held to uniform
// pages with known results, to strip invariance and to bounds on a colour pattern. Both filters
// check values in the setters, and both are given patched archives to see what happens to values
// that the setters would refuse.
class UnsharpMask : public CTransformerTest<Image::IUnsharpMaskParams> {
protected:
    UnsharpMask() : CTransformerTest(L"Image.UnsharpMaskFilter", L"Image.UnsharpMaskParams") {}
};

// A fixture of its own, because the base class binds one transformer to one params type.
class SigmaFilter : public CTransformerTest<Image::ISigmaFilterParams> {
protected:
    SigmaFilter() : CTransformerTest(L"Image.SigmaFilter", L"Image.SigmaFilterParams") {}
};

// Uses the engine's Gaussian so that its rounding enters the expected bytes. It makes its own
// params and leaves the fixture's untouched, so it can be called between two reads of a lazy
// result.
CPixels Blurred(const Image::IImage* image, double sigma)
{
    const auto params = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    params->SetSigma(sigma);
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(L"Image.GaussSmoothingTransformer")->Transform(result, image, params.Ptr(), nullptr);
    return ReadPixels(result.Ptr());
}

// Works on samples, not pixels, so each RGB channel is sharpened alone. Both inputs must have the
// same size and channels, since one index serves both.
CPixels Sharpened(const CPixels& s, const CPixels& b, double amount, int threshold)
{
    CPixels out = s;
    for (size_t i = 0; i < s.Data.size(); ++i) {
        float d = float(int(s.Data[i]) - int(b.Data[i]));
        // The threshold is compared with twice the difference: at 40 a difference of 19 gives 38
        // and is dropped, while 20 gives 40 and is kept. Threshold 0 drops nothing, and 255 leaves
        // only differences of 128 or more.
        if (2 * std::fabs(d) < float(threshold)) {
            d = 0;
        }
        const float v = float(s.Data[i]) + d * float(amount);
        // Clamping comes before the cast, because converting a float outside the byte range is
        // undefined. The cast then drops the fraction: source 100, blur 75 and amount 0.7 give
        // 117.5, stored as 117.
        out.Data[i] = uint8_t(std::min(255.0f, std::max(0.0f, v)));
    }
    return out;
}

bool Marked(const Image::IImage* image)
{
    const Image::IImageMetadata* metadata = image->GetImageInfo()->GetMetadata();
    // An image with no metadata at all counts as unmarked, so the null test must come before the
    // lookup.
    return metadata != nullptr && metadata->FindEntry(L"wasSigmaFilterApplied") != nullptr;
}

} // namespace

TEST_F(UnsharpMask, PerSampleAgainstTheBlurredCopy)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 300, 30, 3);
        // One blurred copy serves all three cases, so its sigma has to equal the 1.5 set on params
        // below.
        const CPixels blurred = Blurred(image.Ptr(), 1.5);
        // No threshold, then a moderate one with an amount below 1, then the largest accepted
        // amount and threshold together.
        for (const auto& c : { std::make_pair(2.0, 0), std::make_pair(0.7, 40), std::make_pair(10.0, 255) }) {
            params->SetSigma(1.5);
            params->SetAmount(c.first);
            params->SetThreshold(c.second);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), Sharpened(ReadPixels(image.Ptr()), blurred, c.first, c.second));
        }
    }
    // Uniform 101 on 10 x 3: the small image's blur holds 100, so 103 comes out.
    params->SetSigma(3);
    params->SetAmount(2);
    params->SetThreshold(0);
    EXPECT_SAME_PIXELS(ReadPixels(Run(MakeGrayImage(10, 3, std::vector<uint8_t>(30, 101)).Ptr()).Ptr()),
        MakePixels(Image::C_Gray, 10, 3, 103));
    params->SetAmount(0);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 20, 9, 2);
    // With amount 0 the difference is multiplied away, so the source must come back unchanged
    // whatever the blur holds.
    EXPECT_SAME_IMAGE(Run(gray.Ptr()).Ptr(), gray.Ptr());
}

TEST_F(UnsharpMask, ParametersReadAtEachFetchTheBlurOnce)
{
    // 65000 pixels a row: strips of four rows.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 65000, 8, 4);
    params->SetSigma(2);
    params->SetAmount(1);
    const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
    // Reading row 0 makes the first strip, rows 0 to 3, with amount 1, and fixes the blur at sigma
    // 2. The changes to params must follow this read for the two halves to differ.
    TouchRow(result.Ptr(), 0);
    params->SetAmount(3);
    params->SetSigma(9);
    // Sigma 2 and not the 9 now in params: the second strip still uses the blur made on the first
    // fetch.
    const CPixels blurred = Blurred(image.Ptr(), 2);
    const CPixels source = ReadPixels(image.Ptr());
    const CPixels once = Sharpened(source, blurred, 1, 0), later = Sharpened(source, blurred, 3, 0);
    const CPixels seen = ReadPixels(result.Ptr());
    // Gray has one byte per pixel, so half of the data is 4 * 65000 = 260000 samples, exactly the
    // first strip.
    const size_t half = seen.Data.size() / 2;
    EXPECT_TRUE(std::equal(seen.Data.begin(), seen.Data.begin() + half, once.Data.begin()));
    // Rows 4 to 7 are made only now, so they show the new amount 3 over the old blur.
    EXPECT_TRUE(std::equal(seen.Data.begin() + half, seen.Data.end(), later.Data.begin() + half));
}

TEST_F(UnsharpMask, SettersLoadsAndRefusals)
{
    // The limits themselves are accepted: 0.1 and 100 for sigma, 10 for amount, 255 for threshold.
    // NaN is refused for both fields that are doubles.
    const struct {
        const char* Field;
        double Value;
        bool Accepted;
    } cases[] = { { "sigma", 0.05, false }, { "sigma", 100.5, false }, { "sigma", 100, true }, { "sigma", 0.1, true },
        { "sigma", std::nan(""), false }, { "amount", -0.1, false }, { "amount", 10.5, false }, { "amount", 10, true },
        { "amount", std::nan(""), false }, { "threshold", -1, false }, { "threshold", 256, false }, { "threshold", 255, true } };
    for (const auto& c : cases) {
        const std::string field = c.Field;
        // Wraps the choice of setter in one call, so that the same expression can be handed to
        // either macro.
        const auto set = [&] {
            if (field == "sigma") {
                params->SetSigma(c.Value);
            } else if (field == "amount") {
                params->SetAmount(c.Value);
            } else {
                params->SetThreshold(int(c.Value));
            }
        };
        if (c.Accepted) {
            EXPECT_NO_REPORT(set()) << field << " " << c.Value;
        } else {
            // Each setter reports from its own check, so the expected place depends on the field.
            const int line = field == "sigma" ? 31 : field == "amount" ? 41 : 51;
            EXPECT_INTERNAL_ERROR(set(), "unsharpmaskparams", line) << field << " " << c.Value;
        }
    }
    // A loaded amount that is not a number keeps the source bytes.
    params->SetAmount(2);
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const double nan = std::nan("");
    // The amount is found from the end of the archive: eight bytes of double, followed by the four
    // of the threshold. The setter refuses NaN, so the bytes are patched to get it in.
    std::memcpy(bytes.data() + bytes.size() - 12, &nan, 8);
    const auto loaded = Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 12, 9, 2);
    LObj::CPtr<Image::IImage> result;
    // Calls the transformer directly, because Run would use the fixture's params and not the
    // loaded ones.
    transformer->Transform(result, gray.Ptr(), loaded.Ptr(), nullptr);
    EXPECT_SAME_IMAGE(result.Ptr(), gray.Ptr());
    // Bitonal comes back itself, but only with the right parameters.
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    EXPECT_EQ(Run(bitonal.Ptr()).Ptr(), bitonal.Ptr());
    // The parameters are checked before the bitonal image is returned, unlike in the Gaussian
    // transformer, where null passes for such images.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, bitonal.Ptr(), nullptr, nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "unsharpmaskfilter", 33);
}

TEST_F(SigmaFilter, WorkedPagesAndTheMark)
{
    const LObj::CPtr<Image::IImage> uniform = MakeGrayImage(60, 60, std::vector<uint8_t>(3600, 201));
    const LObj::CPtr<Image::IImage> result = Run(uniform.Ptr());
    // The filter does not keep a flat page exactly: 201 comes out as 200, and the RGB page below
    // goes from 200 to 203. These are the expected bytes, so a change in rounding shows here.
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), MakePixels(Image::C_Gray, 60, 60, 200));
    EXPECT_TRUE(Marked(result.Ptr()));
    // A marked image comes back itself.
    EXPECT_EQ(Run(result.Ptr()).Ptr(), result.Ptr());
    // Gray only in appearance: this is an RGB image with equal channels, so it takes the colour
    // path.
    const LObj::CPtr<Image::IImage> gray = MakeRGBImage(128, 128, std::vector<uint8_t>(128 * 128 * 3, 200));
    const LObj::CPtr<Image::IImage> colour = Run(gray.Ptr());
    EXPECT_SAME_PIXELS(ExpectStripInvariant(gray.Ptr(), Runner()), MakePixels(Image::C_RGB, 128, 128, 203));
    EXPECT_TRUE(Marked(colour.Ptr()));
    // Sizes: 21 x 21 at radius 9 passes, 20 x 40 fails in the noise estimate; RGB 39 x 39 too.
    params->SetRadius(9);
    EXPECT_NO_REPORT(Run(MakeRandomImage(Image::C_Gray, 21, 21, 3).Ptr()));
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_Gray, 20, 40, 3).Ptr()), "boxsmoothfilter", 201);
    EXPECT_INTERNAL_ERROR(Run(MakeRandomImage(Image::C_RGB, 39, 39, 3).Ptr()), "boxsmoothfilter", 201);
}

TEST_F(SigmaFilter, ColourMergeInAnyOrderAndInsideTheCube)
{
    params->SetRadius(2);
    // Odd sides, even sides and a wide, low page with one of each, so that the merge meets
    // incomplete chroma cells as well as full ones.
    for (const CSize& size : { CSize(61, 47), CSize(64, 50), CSize(250, 45) }) {
        SCOPED_TRACE(::testing::Message() << size.Width << "x" << size.Height);
        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, size.Width, size.Height, 7);
        // The returned pixels are ignored, as only their independence of strips and row order is
        // tested here.
        ExpectStripInvariant(rgb.Ptr(), Runner());
    }
    // Saturated red beside white in one chroma cell: the red stays red and pure, no channel leaves the bytes.
    std::vector<uint8_t> bgr(48 * 48 * 3, 255);
    for (int y = 0; y < 48; ++y) {
        // Even columns become red and odd ones stay white, so neighbours along a row differ
        // strongly in chroma.
        for (int x = 0; x < 48; x += 2) {
            // Three bytes per pixel with no padding between rows: row 1, column 2 starts at (48 +
            // 2) * 3 = 150. The order is blue, green, red.
            uint8_t* p = &bgr[(y * 48 + x) * 3];
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    }
    const CPixels merged = ReadPixels(Run(MakeRGBImage(48, 48, bgr).Ptr()).Ptr());
    // Column 2 is even and therefore red. The bounds would also catch a wrapped byte: a red of 260
    // would be stored as 4, and a blue of -5 as 251.
    EXPECT_GT(merged.At(2, 2, 2), 200);
    EXPECT_LT(merged.At(2, 2, 0), 100);
}

TEST_F(SigmaFilter, GivenBackRefusedAndArchive)
{
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    const auto chain = MakeChain();
    EXPECT_EQ(Run(bitonal.Ptr(), chain.Ptr()).Ptr(), bitonal.Ptr());
    // The step is added even though the image itself is returned.
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    params->SetRadius(1);
    const LObj::CPtr<Image::IImage> small = MakeRandomImage(Image::C_Gray, 3, 3, 1);
    // A 3 x 3 image is too small even at the smallest radius, 1. Like the RGB image at radius 10
    // below, it is given back without a report.
    EXPECT_EQ(Run(small.Ptr()).Ptr(), small.Ptr());
    params->SetRadius(10);
    const LObj::CPtr<Image::IImage> narrow = MakeRandomImage(Image::C_RGB, 40, 100, 1);
    EXPECT_EQ(Run(narrow.Ptr()).Ptr(), narrow.Ptr());
    // The radius must lie between 1 and 50; these are the values just outside. A refusal here
    // leaves the radius of 10 for the archive below.
    EXPECT_INTERNAL_ERROR(params->SetRadius(0), "sigmafilterparams", 27);
    EXPECT_INTERNAL_ERROR(params->SetRadius(51), "sigmafilterparams", 27);
    EXPECT_INTERNAL_ERROR(params->SetSigmaFactor(0.99), "sigmafilterparams", 37);
    // NaN compares false with any number, so a range check has to be written to refuse it; this
    // case guards that.
    EXPECT_INTERNAL_ERROR(params->SetSigmaFactor(std::nan("")), "sigmafilterparams", 37);
    EXPECT_NO_REPORT(params->SetSigmaFactor(6.0));
    LObj::CPtr<Image::IImage> result;
    // As with the unsharp mask, a bitonal image does not excuse missing parameters.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, bitonal.Ptr(), nullptr, nullptr), "sigmafilter", 55);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "sigmafilter", 50);
    // Loaded values are stored as read and refused when the filter runs.
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const int32_t radius = 91;
    // The radius takes four bytes and is followed by the eight of the sigma factor, hence 12 from
    // the end. 91 is beyond the setter's limit of 50.
    std::memcpy(bytes.data() + bytes.size() - 12, &radius, 4);
    const auto loaded = Create<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetRadius(), 91);
    // The page is large enough for a window of radius 91, so the outcome is a refusal of the
    // radius and not the source handed back for being small.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeRandomImage(Image::C_Gray, 400, 400, 1).Ptr(), loaded.Ptr(), nullptr),
        "sigmafilter", 66);
}
