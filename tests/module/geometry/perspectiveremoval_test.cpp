// Perspective removal through the loader: fresh and bad parameters, the exact copy of an upright window, the
// normalised corners, the background, both methods' converter steps, strip invariance, and the archive.
#include <cmath>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "iperspectiveremovalparams.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs perspective removal on small images with corners set through SetCorners, and looks at the
// pixels, the converter and the archived parameters. The corners alone decide whether the
// parameters are valid. The keep-corners flag, target size and method then shape the result size
// and the steps added to a chain. A test's params object is shared by its calls, so a setting made
// for one Run is still in force for the next unless it is set again.
class PerspectiveRemoval : public CTransformerTest<Image::IPerspectiveRemovalParams> {
protected:
    PerspectiveRemoval() : CTransformerTest(L"Image.PerspectiveRemovalTransformer", L"Image.PerspectiveRemovalParams") {}

    // The order is row by row, not round the outline: top left, top right, bottom left, bottom
    // right. Passing the points in outline order would exchange the two bottom corners.
    void SetCorners(LObj::CPoint p0, LObj::CPoint p1, LObj::CPoint p2, LObj::CPoint p3)
    {
        params->SetTopLeftPoint(p0);
        params->SetTopRightPoint(p1);
        params->SetBottomLeftPoint(p2);
        params->SetBottomRightPoint(p3);
    }
};

const int Colorities[] = { Image::C_BW, Image::C_Gray, Image::C_RGB };

TEST_F(PerspectiveRemoval, FreshParametersAndTheirChecks)
{
    // All four corners start at the origin and enclose no area, which is why IsValid is false
    // further down.
    EXPECT_EQ(LObj::CPoint(0, 0), params->GetBottomRightPoint());
    EXPECT_FALSE(params->GetKeepCorners());
    EXPECT_EQ(0.0, params->GetAspectRatio());
    EXPECT_EQ(0, params->GetMethod());
    EXPECT_EQ(0xFFFFFFFFu, params->GetBackgroundColor().Packed);
    EXPECT_EQ(CSize(0, 0), params->GetTargetSize());
    EXPECT_FALSE(params->IsValid());
    const auto image = MakeRandomImage(Image::C_Gray, 20, 10, 1);
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "perspectiveremovaltransformer", 114);
    // Zero-area corners are not tested for the converter: it is the identity.
    const auto converter = transformer->CreateCoordinatesConverter(CSize(20, 10), params.Ptr());
    EXPECT_EQ(CSize(20, 10), converter->GetResultSize());
    EXPECT_EQ(LObj::CPoint(3, 4), Forward(converter.Ptr(), LObj::CPoint(3, 4)));

    // The fresh value 0.0 cannot be set again once changed, since the setter takes only ratios
    // above zero. NaN is tried because a plain test for ratio <= 0 is false for it and would let
    // it through.
    for (double ratio : { 0.0, -1.0, double(NAN) }) {
        EXPECT_INTERNAL_ERROR(params->SetAspectRatio(ratio), "perspectiveremovalparams", 83);
    }
    SetCorners({ 100, 0 }, { 0, 0 }, { 100, 50 }, { 0, 50 }); // mirror order
    // These corners enclose the same area as an upright 100 × 50 window; only left and right are
    // exchanged, so an area test without the sign would accept them.
    EXPECT_FALSE(params->IsValid());
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "perspectiveremovaltransformer", 114);
    // Valid corners from here on, so that the refusals below come from the argument under test and
    // not from the corner check.
    SetCorners({ 0, 0 }, { 10, 0 }, { 0, 5 }, { 10, 5 });
    EXPECT_TRUE(params->IsValid());
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "perspectiveremovaltransformer", 103);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "perspectiveremovaltransformer", 106);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(20, 10), nullptr), "perspectiveremovaltransformer", 155);
    const auto other = Create<LObj::IObject>(L"Image.MirrorParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), other.Ptr(), nullptr), "errors", 148);
    CSize size;
    // Valid corners do not help here: GetResultSize refuses to answer from the source size.
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(20, 10), params.Ptr(), size), "perspectiveremovaltransformer", 236);
    // The setter accepts method 2; transforming and creating a converter each refuse it.
    params->SetMethod(2);
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "perspectiveremovaltransformer", 147);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(20, 10), params.Ptr()), "perspectiveremovaltransformer", 169);
}

TEST_F(PerspectiveRemoval, UprightWindowIsCopiedExactly)
{
    // With keep-corners on and no target size, the result takes its size from the corners: 100 - 0
    // by 50 - 0. The right and bottom corners lie just past the last pixel, so column 99 and row
    // 49 are the last ones copied.
    SetCorners({ 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 });
    params->SetKeepCorners(true);
    params->SetBackgroundColor(Image::CColor::White());
    for (int colority : Colorities) {
        const auto source = MakeRandomImage(colority, 103, 57, 7);
        const CPixels whole = ExpectStripInvariant(source.Ptr(), Runner());
        ASSERT_EQ(100, whole.Width);
        ASSERT_EQ(50, whole.Height);
        const CPixels in = ReadPixels(source.Ptr());
        // The expected window is the top left part of the 103 × 57 source; its last 3 columns and
        // 7 rows are left out.
        CPixels window = MakePixels(colority, 100, 50);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                for (int c = 0; c < in.Channels(); ++c) {
                    window.At(x, y, c) = in.At(x, y, c);
                }
            }
        }
        EXPECT_SAME_PIXELS(whole, window);
    }
}

TEST_F(PerspectiveRemoval, NormalisedCornersFillTheImage)
{
    // Scaled by 4 about (50, 25) and moved to the middle of 400 × 200: the fixer maps the whole image.
    SetCorners({ 0, 0 }, { 100, 0 }, { 0, 50 }, { 100, 50 });
    // Corner (0, 0) scales to (50 - 200, 25 - 100) = (-150, -75), and the move by (150, 75) brings
    // it back to (0, 0). Corner (100, 50) ends at (400, 200) in the same way. The mapping is
    // therefore the identity, as the last check shows.
    const auto converter = transformer->CreateCoordinatesConverter(CSize(400, 200), params.Ptr());
    EXPECT_EQ(CSize(400, 200), converter->GetSourceSize());
    EXPECT_EQ(CSize(400, 200), converter->GetResultSize());
    EXPECT_EQ(LObj::CPoint(123, 45), Forward(converter.Ptr(), LObj::CPoint(123, 45)));
}

TEST_F(PerspectiveRemoval, BackgroundIsEstimatedForGrayAndRGBAndWhiteForBitonal)
{
    // The quadrilateral reaches beyond the source, so the result shows the background.
    SetCorners({ -10, -10 }, { 40, -5 }, { -8, 30 }, { 45, 35 });
    params->SetKeepCorners(true);
    params->SetTargetSize(CSize(30, 20));
    const Image::CColor page = Image::CColor::FromBGR(200, 210, 220);
    CPixels gray = MakePixels(Image::C_Gray, 40, 30, page.InkDensity);
    // One pixel differs from an otherwise even page. The background expected below is still
    // exactly the page value, so a single outlier must not shift the estimate.
    gray.At(5, 5) = 255;
    CPixels rgb = MakePixels(Image::C_RGB, 40, 30);
    for (int i = 0; i < 40 * 30; ++i) {
        // Pixels are interleaved, blue first, which is why channel 0 is compared with blue and
        // channel 2 with red below.
        rgb.Data[i * 3] = page.Blue;
        rgb.Data[i * 3 + 1] = page.Green;
        rgb.Data[i * 3 + 2] = page.Red;
    }
    const CPixels grayOut = ReadPixels(Run(ImageFromPixels(gray).Ptr()).Ptr());
    // Result pixel (0, 0) comes from near (-10, -10), well outside the 40 × 30 source, so it shows
    // the background alone.
    EXPECT_EQ(page.InkDensity, grayOut.At(0, 0));
    const CPixels rgbOut = ReadPixels(Run(ImageFromPixels(rgb).Ptr()).Ptr());
    EXPECT_EQ(page.Red, rgbOut.At(0, 0, 2));
    EXPECT_EQ(page.Blue, rgbOut.At(0, 0, 0));
    // The page is black all over, so an estimate would give black. White at (0, 0) shows that none
    // is made for bitonal images, while the middle of the result reads the source near (17, 12).
    const CPixels bw = ReadPixels(Run(MakeBWImage(CArt(30, std::string(40, '#'))).Ptr()).Ptr());
    EXPECT_EQ(0, bw.At(0, 0));  // white outside
    EXPECT_EQ(1, bw.At(15, 10)); // black inside
}

TEST_F(PerspectiveRemoval, MethodZeroAppendsTheFixerAndMethodOneNothingOfItsOwn)
{
    SetCorners({ 3, 2 }, { 60, 6 }, { 1, 40 }, { 62, 44 });
    params->SetTargetSize(CSize(50, 35));
    params->SetKeepCorners(true);
    const auto source = MakeRandomImage(Image::C_Gray, 64, 48, 4);
    const auto chain = MakeChain();
    const auto result = Run(source.Ptr(), chain.Ptr());
    ASSERT_EQ(1, static_cast<int>(DescribeSteps(chain.Ptr()).size()));
    EXPECT_EQ("foreign", DescribeSteps(chain.Ptr())[0]);
    EXPECT_EQ(CSize(64, 48), chain->GetSourceSize());
    EXPECT_EQ(CSize(50, 35), chain->GetResultSize());
    // The top left corner of the quadrilateral lands on the origin of the result.
    EXPECT_EQ(LObj::CPoint(0, 0), Forward(chain.Ptr(), LObj::CPoint(3, 2)));

    params->SetMethod(1);
    const auto coreChain = MakeChain();
    const auto coreResult = Run(source.Ptr(), coreChain.Ptr());
    const std::vector<std::string> steps = DescribeSteps(coreChain.Ptr());
    for (const std::string& step : steps) {
        EXPECT_NE("foreign", step); // only the image core's own steps
    }
    EXPECT_EQ(CSize(50, 35), coreChain->GetResultSize());
    // The converter made without an image has to agree with the chain on the result size, for
    // method 1 as well.
    EXPECT_EQ(CSize(50, 35), transformer->CreateCoordinatesConverter(CSize(64, 48), params.Ptr())->GetResultSize());
}

TEST_F(PerspectiveRemoval, ArchiveRoundTripAndOlderVersions)
{
    SetCorners({ 1, 2 }, { 30, 4 }, { 5, 40 }, { 33, 44 });
    params->SetKeepCorners(true);
    params->SetAspectRatio(1.5);
    params->SetMethod(1);
    params->SetBackgroundColor(Image::CColor::FromBGR(1, 2, 3));
    params->SetTargetSize(CSize(20, 30));
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_TRUE(loaded != nullptr);
    EXPECT_EQ(LObj::CPoint(33, 44), loaded->GetBottomRightPoint());
    EXPECT_TRUE(loaded->GetKeepCorners());
    EXPECT_EQ(1.5, loaded->GetAspectRatio());
    EXPECT_EQ(1, loaded->GetMethod());
    EXPECT_EQ(Image::CColor::FromBGR(1, 2, 3), loaded->GetBackgroundColor());
    EXPECT_EQ(CSize(20, 30), loaded->GetTargetSize());

    // Version 0: the points alone; the other fields keep the values of the object loaded into.
    std::vector<uint8_t> v0{ 0 };
    // Top left, top right, bottom left and bottom right as x, y pairs of four bytes, 33 bytes with
    // the version.
    for (int32_t v : { 1, 1, 9, 1, 1, 9, 9, 9 }) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        v0.insert(v0.end(), p, p + 4);
    }
    // Loading into the object that already holds ratio 1.5 is deliberate: a fresh one could not
    // show that the field is kept.
    DeserializeBytes(loaded.Ptr(), v0);
    EXPECT_EQ(LObj::CPoint(9, 9), loaded->GetBottomRightPoint());
    EXPECT_EQ(1.5, loaded->GetAspectRatio());
    std::vector<uint8_t> v1 = v0;
    v1[0] = 1;
    v1.push_back(2); // a keep-corners byte of 2
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), v1), L"ERR_BAD_ARCHIVE", L"memory");
    // Version 3: ratio (not range-tested), method, colour; the target size stays.
    std::vector<uint8_t> v3 = v0;
    v3[0] = 3;
    v3.push_back(0);
    // The setter would refuse -2.0 and a transformation would refuse method 7, yet loading takes
    // both as they are.
    const double ratio = -2.0;
    const auto* r = reinterpret_cast<const uint8_t*>(&ratio);
    v3.insert(v3.end(), r, r + 8);
    v3.push_back(7);
    // Red, green, blue and a zero byte, the reverse of the argument order of FromBGR.
    for (uint8_t b : { 0x30, 0x20, 0x10, 0x00 }) {
        v3.push_back(b);
    }
    DeserializeBytes(loaded.Ptr(), v3);
    EXPECT_EQ(-2.0, loaded->GetAspectRatio());
    EXPECT_EQ(7, loaded->GetMethod());
    EXPECT_EQ(Image::CColor::FromBGR(0x10, 0x20, 0x30), loaded->GetBackgroundColor());
    EXPECT_EQ(CSize(20, 30), loaded->GetTargetSize());
    // Storing writes version 4 even though the object was last loaded from version 3.
    EXPECT_EQ(4, SerializeBytes(loaded.Ptr())[0]);
}

} // namespace
