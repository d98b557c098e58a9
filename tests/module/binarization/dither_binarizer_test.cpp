// The dithering binarizer through the loader and the factory: both methods on gray and RGB pages against
// references written from their rules, the random draws continuing across calls, white and black pages,
// resampling to a target resolution, bitonal images given back, the parameters' archive form, bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "icolorityconversionparams.h"
#include "iditheringbinarizationparams.h"
#include "module/geometry/mirror_support.h"
#include "support/stubimage.h"
#include "support/transformertest.h"
#include "oracles/dither_reference.h"

using namespace TestSupport;
using namespace DitherReference;

namespace {

// Runs the binarizer over generated pages and compares the unpacked result pixel by pixel with a
// reference dithered from the same brightness values. The overloaded Run stores the method and the
// target resolution in the fixture's params object and then calls the transformer, so those
// settings stay in force for later calls in the same test. BrightnessOf turns a page into the
// values that both references start from. The ordered method consumes the random sequence of
// crt_srand, so a test seeds it before the run and again before the reference, which must use up
// the same draws.
class Dithering : public CTransformerTest<Image::IDitheringBinarizationParams> {
protected:
    Dithering() : CTransformerTest(L"Image.DitheringBinarizer", L"Image.DitheringBinarizationParams") {}

    using CTransformerTest::Run;
    // Both settings are written on each call, so leaving out the resolution resets it to -1
    // instead of keeping the value of the previous run. The using-declaration above is needed
    // because this overload would otherwise hide the base class's Run.
    LObj::CPtr<Image::IImage> Run(const Image::IImage* image, int method, int resolution = -1,
        Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        params->SetMethod(method);
        params->SetTargetResolution(resolution);
        return Run(image, chain);
    }
};

// The brightness the methods dither: 255 - ink for gray; for RGB the module's own conversion to inverted gray.
std::vector<uint8_t> BrightnessOf(const Image::IImage* image)
{
    if (image->GetColority() == Image::C_Gray) {
        std::vector<uint8_t> values = ReadPixels(image).Data;
        for (uint8_t& v : values) {
            // Gray pixels hold ink, where 255 is black: an ink of 40 becomes a brightness of 215.
            v = static_cast<uint8_t>(255 - v);
        }
        return values;
    }
    const auto conversion = Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    // With this flag the conversion already yields brightness, so the result below is returned
    // without the 255 - v step.
    conversion->SetInvertedGray(true);
    LObj::CPtr<Image::IImage> gray;
    Create<Image::IImageTransformer>(L"Image.ColorityConversionToGrayTransformer")->Transform(gray, image, conversion.Ptr(), nullptr);
    return ReadPixels(gray.Ptr()).Data;
}

} // namespace

TEST_F(Dithering, BothMethodsAgreeWithTheirRules)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        // Pages one pixel wide or one pixel high leave no neighbours along one axis, which
        // exercises the edges of both methods.
        for (const CSize size : { CSize(45, 30), CSize(1, 12), CSize(12, 1), CSize(8, 8) }) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            const LObj::CPtr<Image::IImage> page = MakeRandomImage(colority, size.Width, size.Height, 6);
            const std::vector<uint8_t> brightness = BrightnessOf(page.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(Run(page.Ptr(), Image::DM_ErrorDiffusion).Ptr()),
                DiffusedReference(size.Width, size.Height, brightness));
            // The draws are not reseeded: a second page continues the sequence of the first.
            crt_srand(11);
            const CPixels first = ReadPixels(Run(page.Ptr(), Image::DM_Bayer).Ptr());
            const CPixels second = ReadPixels(Run(page.Ptr(), Image::DM_Bayer).Ptr());
            // The rewind lets the reference replay the draws of both runs: its first call takes
            // those of the first run and its second call goes on from there. Seeding again between
            // the two reference calls, or swapping them, would break the match.
            crt_srand(11);
            EXPECT_SAME_PIXELS(first, BayerReference(size.Width, size.Height, brightness));
            EXPECT_SAME_PIXELS(second, BayerReference(size.Width, size.Height, brightness));
        }
    }
}

TEST_F(Dithering, StripsComeOutTheSameInAnyOrder)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> page = MakeRandomImage(colority, 3000, 40, 9);
        const std::vector<uint8_t> brightness = BrightnessOf(page.Ptr());
        SCOPED_TRACE(::testing::Message() << "colority " << colority << ", error diffusion");
        params->SetMethod(Image::DM_ErrorDiffusion);
        EXPECT_SAME_PIXELS(ExpectStripInvariant(page.Ptr(), Runner()), DiffusedReference(3000, 40, brightness));
        // The ordered dither draws its offsets when it runs: each run starts from the same seed.
        SCOPED_TRACE("ordered");
        params->SetMethod(Image::DM_Bayer);
        const CPixels bayer = ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) {
            crt_srand(11);
            // Run with one argument is the base version, which leaves the method set above in
            // place.
            return Run(source);
        });
        crt_srand(11);
        EXPECT_SAME_PIXELS(bayer, BayerReference(3000, 40, brightness));
    }
}

TEST_F(Dithering, WhitePagesStayWhiteAndBlackOnesBlack)
{
    for (bool black : { false, true }) {
        // Gray stores ink while RGB stores light, so the same page needs opposite values: black is
        // 255 in gray and 0 in the three RGB channels.
        const uint8_t ink = black ? 255 : 0;
        const uint8_t rgb = black ? 0 : 255;
        const LObj::CPtr<Image::IImage> pages[] = { MakeGrayImage(21, 13, std::vector<uint8_t>(21 * 13, ink)),
            MakeRGBImage(21, 13, std::vector<uint8_t>(3 * 21 * 13, rgb)) };
        for (const auto& page : pages) {
            for (int method : { Image::DM_Bayer, Image::DM_ErrorDiffusion }) {
                SCOPED_TRACE(::testing::Message() << (black ? "black" : "white") << " colority " << page->GetColority()
                                                  << " method " << method);
                // The generator is not seeded here: a uniform page has to come out uniform
                // whatever offsets the ordered method draws.
                const LObj::CPtr<Image::IImage> result = Run(page.Ptr(), method);
                EXPECT_EQ(result->GetColority(), Image::C_BW);
                EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), MakePixels(Image::C_BW, 21, 13, black ? 1 : 0));
            }
        }
    }
}

TEST_F(Dithering, TargetResolutionResamplesFirst)
{
    const LObj::CPtr<Image::IImage> page = MakeRandomImage(Image::C_Gray, 40, 26, 8);
    // The same resolution stretches by a factor of 1, which keeps the pixels.
    Gesso::Test::ClearCallLog();
    // Both runs fall between clearing and reading the log, so the single entry expected below also
    // proves that a run with resolution -1 does no stretching.
    EXPECT_SAME_IMAGE(Run(page.Ptr(), Image::DM_ErrorDiffusion, 300).Ptr(), Run(page.Ptr(), Image::DM_ErrorDiffusion).Ptr());
    std::vector<Gesso::Test::CCallLogEntry> log = Gesso::Test::GetCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Name, "Image.StretchTransformer");
    EXPECT_EQ(log[0].Params, "scale=1 mode=0");

    // Half the resolution: the brightness image is averaged to half size, then dithered; the converter stays the
    // identity of the source size.
    const auto stretch = Create<Image::IStretchParams>(L"Image.StretchParams");
    // The page is at 300 dpi and the run below asks for 150, so the factor is 150 / 300 = 0.5 and
    // 40x26 becomes 20x13.
    stretch->SetScale(0.5);
    LObj::CPtr<Image::IImage> halved;
    // The gray image is filled with brightness instead of ink, so its halved pixels can go to the
    // reference without another inversion.
    Create<Image::IImageTransformer>(L"Image.StretchTransformer")
        ->Transform(halved, MakeGrayImage(40, 26, BrightnessOf(page.Ptr())).Ptr(), stretch.Ptr(), nullptr);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<Image::IImage> result = Run(page.Ptr(), Image::DM_ErrorDiffusion, 150, chain.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), DiffusedReference(20, 13, ReadPixels(halved.Ptr()).Data));
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "identity 40x26" }));
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(40, 26), params.Ptr(), size));
    EXPECT_EQ(size, CSize(40, 26));

    // Unequal resolutions cannot give one factor.
    const LObj::CPtr<Image::IImage> uneven = GeometryTest::WithResolutions(page.Ptr(), 300, 200);
    // A target of 150 would need a factor of 0.5 along the 300 dpi axis and 0.75 along the 200 dpi
    // one.
    EXPECT_INTERNAL_ERROR(Run(uneven.Ptr(), Image::DM_Bayer, 150), "image.imageinfo", 33);
    EXPECT_NO_REPORT(Run(uneven.Ptr(), Image::DM_Bayer));
}

TEST_F(Dithering, BitonalImagesComeBackAsTheyAre)
{
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 9, 5, 1);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    // Present but not examined: a parameter object of another class will do.
    const LObj::CPtr<LObj::IObject> other = Create<LObj::IObject>(L"Image.InversionParams");
    transformer->Transform(result, bw.Ptr(), other.Ptr(), chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "identity 9x5" }));
    // The null check on the params comes before the early return for bitonal images.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, bw.Ptr(), nullptr, nullptr), "ditheringbinarizer", 24);
}

TEST_F(Dithering, ParametersStartAtTheDefaultsAndArchive)
{
    EXPECT_EQ(params->GetTargetResolution(), -1);
    EXPECT_EQ(params->GetMethod(), Image::DM_ErrorDiffusion);
    // The bytes are a version of 0, the resolution -1 in four bytes, and the method 1, error
    // diffusion.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 0, 0xFF, 0xFF, 0xFF, 0xFF, 1 }));
    params->SetTargetResolution(0x01020304);
    params->SetMethod(Image::DM_Bayer);
    // The resolution is stored low byte first: 0x01020304 becomes 4, 3, 2, 1.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 0, 4, 3, 2, 1, 0 }));
    const LObj::CPtr<Image::IDitheringBinarizationParams> loaded = RoundTrip(params.Ptr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTargetResolution(), 0x01020304);
    EXPECT_EQ(loaded->GetMethod(), Image::DM_Bayer);

    // Any method is kept by the setter; one the binarizer cannot run is refused when stored and when loaded.
    for (int method : { 2, -1 }) {
        params->SetMethod(method);
        EXPECT_EQ(params->GetMethod(), method);
        EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "ditheringbinarizationparams", 47);
    }
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 0, 0, 0, 0, 2 }, L"dither archive"), L"ERR_BAD_ARCHIVE",
        L"dither archive");
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, L"dither archive"),
        L"ERR_BAD_ARCHIVE", L"dither archive");
    // The data stops after three of the resolution's four bytes.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 0, 0, 0 }, L"dither archive"), L"ERR_BAD_ARCHIVE", L"dither archive");
}

TEST_F(Dithering, BadInput)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "ditheringbinarizer", 23);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "ditheringbinarizer", 24);
    const LObj::CPtr<LObj::IObject> other = Create<LObj::IObject>(L"Image.InversionParams");
    // Unlike a bitonal source, a gray one needs params of the right class.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    for (int method : { 2, -1 }) {
        EXPECT_INTERNAL_ERROR(Run(gray.Ptr(), method), "ditheringbinarizer", 54);
    }
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    // The two expected error sources differ because each dithering method makes its own check of
    // the image.
    EXPECT_INTERNAL_ERROR(Run(strange.Ptr(), Image::DM_Bayer), "bayerdithering", 162);
    EXPECT_INTERNAL_ERROR(Run(strange.Ptr(), Image::DM_ErrorDiffusion), "errordiffusiondithering", 24);
}
