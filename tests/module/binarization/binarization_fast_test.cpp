// The block-threshold binarizer through the loader and the factory: gray and RGB images against a per-pixel
// reference, a scan-like page, the kept image info and the thresholds read back.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <crt/crt.h>
#include "unit/binarization/binarization_blocks.h"
#include "support/scanpages.h"
#include "oracles/binarization_reference.h"
#include "ibinarizationfast.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;
namespace Ref = BinarizationReference;

namespace {

// The second template argument gives transformer the binarizer's own interface, which the tests
// need for GetThreshold and Prepare. No params name is passed, as this binarizer runs without any.
class FastBinarizer : public CTransformerTest<LObj::IObject, Image::IBinarizationFast> {
protected:
    FastBinarizer() : CTransformerTest(L"Image.FastBinarizer") {}

    ::testing::AssertionResult MatchesReference(const Image::IImage* image, const std::vector<uint8_t>& ink)
    {
        const CPixels source = ReadPixels(image);
        LObj::CPtr<Image::IImage> result;
        // The thresholds read below belong to the image transformed last, so this call has to come
        // first.
        transformer->Transform(result, image, nullptr, nullptr);
        const Ref::CResult expected = Ref::Binarize(ink, source.Width, source.Height);
        for (int by = 0; by < expected.Rows; by++) {
            for (int bx = 0; bx < expected.Columns; bx++) {
                // Blocks are 32 pixels wide and high, and a block is addressed by its top left
                // pixel: block 2, 1 is asked for at 64, 32. Thresholds are compared before pixels
                // so that a failure names the block.
                if (transformer->GetThreshold(32 * bx, 32 * by) != expected.At(bx, by).Threshold) {
                    return ::testing::AssertionFailure() << "threshold of block " << bx << ", " << by;
                }
            }
        }
        CPixels black = MakePixels(Image::C_BW, source.Width, source.Height);
        // The reference keeps one value per pixel in row order, as CPixels does, so it can be
        // taken over as the expected image.
        black.Data = expected.Black;
        return SamePixels(ReadPixels(result.Ptr()), black);
    }
};

// Colour pixels whose ink densities are the gray image's, by the fixed-point weights of the conversion.
std::vector<uint8_t> InkOf(const CPixels& rgb)
{
    std::vector<uint8_t> ink(static_cast<size_t>(rgb.Width) * rgb.Height);
    for (int y = 0; y < rgb.Height; y++) {
        for (int x = 0; x < rgb.Width; x++) {
            // The weights for blue, green and red add up to 32768, which is 2 to the 15th, so the
            // shift divides by their sum and 16384 rounds to nearest. White gives 255 and thus ink
            // 0, black gives ink 255. The result must match the library's conversion to the last
            // unit, or thresholds would differ.
            ink[static_cast<size_t>(y) * rgb.Width + x] = static_cast<uint8_t>(
                255 - ((3735 * rgb.At(x, y, 0) + 19235 * rgb.At(x, y, 1) + 9798 * rgb.At(x, y, 2) + 16384) >> 15));
        }
    }
    return ink;
}

TEST_F(FastBinarizer, RGBImagesAreBinarizedThroughTheirInkDensity)
{
    // The sizes lie on and around multiples of the 32-pixel block: 33 and 257 leave a last column
    // one pixel wide, 95 is one short of three blocks, and 64 fits exactly.
    const int sizes[][2] = { { 1, 1 }, { 1, 50 }, { 50, 1 }, { 33, 33 }, { 95, 130 }, { 257, 64 } };
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        // Colour made from the mixed gray content, so that contrast blocks occur.
        const std::vector<uint8_t> base = BinarizationBlocks::MakeMixedImage(size[0], size[1], 50 + size[0]);
        std::vector<uint8_t> bgr(base.size() * 3);
        // A fixed seed gives the same colours in each run, so a failure can be repeated.
        crt_srand(size[1]);
        for (size_t i = 0; i < base.size(); i++) {
            // Ink is the inverse of light, so the gray content is turned over before colour is
            // added.
            const int light = 255 - base[i];
            // Blue is raised and red lowered by up to 39, while green keeps the light value. The
            // clamps stop a wrap in the narrowing cast: 240 + 30 becomes 255 and not 14.
            bgr[3 * i] = static_cast<uint8_t>(std::min(255, light + crt_rand() % 40));
            bgr[3 * i + 1] = static_cast<uint8_t>(light);
            bgr[3 * i + 2] = static_cast<uint8_t>(std::max(0, light - crt_rand() % 40));
        }
        const LObj::CPtr<Image::IImage> image = MakeRGBImage(size[0], size[1], bgr);
        // The ink is computed from the image as read back, so the reference works on the pixels
        // that the binarizer gets.
        EXPECT_TRUE(MatchesReference(image.Ptr(), InkOf(ReadPixels(image.Ptr()))));
    }
}

TEST_F(FastBinarizer, GrayImagesOfAwkwardSizes)
{
    // Again sizes off the block grid: 31 is less than one block, while 65, 97 and 321 each run one
    // pixel over.
    const int sizes[][2] = { { 1, 33 }, { 33, 1 }, { 31, 65 }, { 64, 64 }, { 321, 97 } };
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        const std::vector<uint8_t> ink = BinarizationBlocks::MakeMixedImage(size[0], size[1], size[0] * size[1]);
        // Gray images already hold ink densities, so the reference takes the same bytes without
        // conversion.
        EXPECT_TRUE(MatchesReference(MakeGrayImage(size[0], size[1], ink).Ptr(), ink));
    }
}

TEST_F(FastBinarizer, StripsComeOutTheSameInAnyOrder)
{
    // A height of 100 gives three full rows of blocks and one of four pixels, and the width does
    // not divide by 32 either.
    const int width = 3000, height = 100;
    const std::vector<uint8_t> ink = BinarizationBlocks::MakeMixedImage(width, height, 77);
    CPixels black = MakePixels(Image::C_BW, width, height);
    black.Data = Ref::Binarize(ink, width, height).Black;
    // The pixels from the strip runs are also held against the reference, so strips that agree
    // with each other but are wrong still fail.
    EXPECT_SAME_PIXELS(ExpectStripInvariant(MakeGrayImage(width, height, ink).Ptr(), Runner()), black);
}

// A scan-like page (drifting paper, faint and bold strokes, specks): the text comes out black and the paper
// white, and the result is the reference's bit for bit.
TEST_F(FastBinarizer, AScannedPageGivesItsText)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(1240, 1754, 150, 5);
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(page.Width, page.Height, page.Ink);
    EXPECT_TRUE(MatchesReference(image.Ptr(), page.Ink));
    LObj::CPtr<Image::IImage> result;
    // Run again because the helper above returns only its verdict and not the image.
    transformer->Transform(result, image.Ptr(), nullptr, nullptr);
    const CPixels pixels = ReadPixels(result.Ptr());
    size_t strokes = 0;
    size_t strokesBlack = 0;
    size_t paper = 0;
    size_t paperBlack = 0;
    for (size_t i = 0; i < page.Text.size(); i++) {
        if (page.Text[i]) {
            strokes++;
            // A black pixel is 1, so adding up the values counts the black ones.
            strokesBlack += pixels.Data[i];
        } else {
            paper++;
            paperBlack += pixels.Data[i];
        }
    }
    // Guards the division below; a page without text would prove nothing.
    ASSERT_GT(strokes, 0u);
    // More than 60 percent of the stroke pixels must be black and less than 5 percent of the
    // paper. These bounds are independent of the reference and would catch a fault shared with it.
    EXPECT_GT(static_cast<double>(strokesBlack) / strokes, 0.6);
    EXPECT_LT(static_cast<double>(paperBlack) / paper, 0.05);
}

// The command-line host beside this program binarizes a scan-like page written as a file, as this
// process does in memory.
TEST_F(FastBinarizer, TheHostBinarizesAScannedPageFile)
{
    const std::string host = ProgramFolder() + "tessel";
    // Without the host program the test is skipped, not failed, so this program can also run
    // alone.
    if (!LObj::FileSystem::AccessFile(LObj::CUnicodeString::FromUtf8(host), 0)) {
        GTEST_SKIP() << "no host program at " << host;
    }
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(874, 1240, 150, 9);
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(page.Width, page.Height, page.Ink, 150);
    const std::string in = ::testing::TempDir() + "binarization-scan-page.png";
    const std::string out = ::testing::TempDir() + "binarization-scan-page.tif";
    const auto files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
    // PNG is lossless, so the host starts from the same ink values as the run in memory.
    files->SaveImage(image.Ptr(), LObj::CUnicodeString::FromUtf8(in));
    // A nonzero status means that the host failed. The test stops there, because the output file
    // read next might be missing.
    ASSERT_EQ(std::system((host + " run Image.FastBinarizer " + in + " " + out + " > /dev/null").c_str()), 0);
    const LObj::CPtr<Image::IImage> written = files->LoadImage(LObj::CUnicodeString::FromUtf8(out));
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, image.Ptr(), nullptr, nullptr);
    EXPECT_EQ(written->GetColority(), Image::C_BW);
    // The file has been written and read back by now, so the comparison covers saving and loading
    // as well as the bits.
    EXPECT_SAME_IMAGE(written.Ptr(), result.Ptr());
}

TEST_F(FastBinarizer, TheResultKeepsTheSourceInfo)
{
    // Width and height differ, and so do the two resolutions, so a swapped pair would be noticed.
    const LObj::CPtr<Image::IImageInfo> info = services->CreateImageInfo(70, 40, 200, 150, nullptr, nullptr);
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = colority == Image::C_Gray ? services->CreateWritableGrayImage(info.Ptr())
                                                                          : services->CreateWritableRGBImage(info.Ptr());
        // The random image brings only pixels; copying them into an image made from info combines
        // them with the chosen resolutions.
        services->CopyImageData(MakeRandomImage(colority, 70, 40, 8).Ptr(), image.Ptr());
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), nullptr, nullptr);
        EXPECT_EQ(result->GetColority(), Image::C_BW);
        EXPECT_EQ(result->GetImageInfo()->GetWidth(), 70);
        EXPECT_EQ(result->GetImageInfo()->GetHeight(), 40);
        EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 200);
        EXPECT_EQ(result->GetImageInfo()->GetVerticalResolution(), 150);
    }
}

TEST_F(FastBinarizer, BadInputIsReported)
{
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, nullptr, nullptr), "binarizationfast", 1057);
    // No image has been binarized yet, since the call above was refused, so there are no
    // thresholds to ask for. This check must stay ahead of the successful Transform below.
    EXPECT_INTERNAL_ERROR(transformer->GetThreshold(0, 0), "binarizationfast", 1102);
    // Prepare refuses a bitonal source with a report of its own.
    EXPECT_INTERNAL_ERROR(transformer->Prepare(MakeBWImage({ "#." }).Ptr()), "binarizationfast", 1121);
    // A given parameter object is not looked at.
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 10, 10, 2);
    // The image itself is passed as params: an object of an unrelated type must cause no report.
    EXPECT_NO_REPORT(transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr));
}

} // namespace
