// Cutting through the loader and the factory: all three colorities and both fill colours against a pixel
// reference on random regions, the crop converter, the result size, the parameters' archive form and bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include <gesso/test_hooks.h>
#include "icutparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the cut transformer on small or random images and checks its pixels, size, coordinate
// steps, archive bytes and errors. A test typically fills the fixture's params, passes an image
// through Run and compares the result with ExpectedCut or with values worked out by hand. Params
// keep their region and colour between runs inside one test, so a value set once stays in force
// until it is replaced. GoogleTest builds a new fixture for each test, which is why several tests
// can rely on the defaults of no region and black. Store and Load carry the same parameters to
// bytes and back for the archive tests.
class CutTransformer : public CTransformerTest<Image::ICutParams> {
protected:
    CutTransformer() : CTransformerTest(L"Image.CutTransformer", L"Image.CutParams") {}
};

// What the cut must give: the source under the region, the fill value elsewhere in the bounding rectangle; no
// region is the whole image.
CPixels ExpectedCut(const CPixels& source, const Image::IRegion* region, const Image::CColor& fill)
{
    // The rectangle is in source coordinates, while the mask and the expected pixels count from
    // its top left corner. That is why the copy below adds rect.left and rect.top to reach the
    // source.
    const LObj::CRect rect = region != nullptr ? region->GetBoundingRect() : LObj::CRect(0, 0, source.Width, source.Height);
    CPixels expected = MakePixels(source.Colority, rect.Width(), rect.Height());
    const CArt mask = region != nullptr ? RegionArt(region, rect) : CArt(rect.Height(), std::string(rect.Width(), '#'));
    // The channel index picks from this array, so the order must match the blue, green, red order
    // of the RGB pixels. The other two colorities replace the value picked here.
    const uint8_t fills[3] = { fill.Blue, fill.Green, fill.Red };
    for (int y = 0; y < rect.Height(); y++) {
        for (int x = 0; x < rect.Width(); x++) {
            for (int c = 0; c < source.Channels(); c++) {
                uint8_t outside = fills[c];
                if (source.Colority == Image::C_BW) {
                    // In a black and white image 1 is black and 0 is white, so a light fill
                    // becomes 0.
                    outside = fill.IsLight ? 0 : 1;
                } else if (source.Colority == Image::C_Gray) {
                    // Gray pixels count ink, not brightness: black is 255 and white is 0.
                    outside = fill.InkDensity;
                }
                expected.At(x, y, c) = mask[y][x] == '#' ? source.At(rect.left + x, rect.top + y, c) : outside;
            }
        }
    }
    return expected;
}

TEST_F(CutTransformer, AgreesWithThePixelReferenceOnRandomRegions)
{
    // Fixed seeds make the frames and regions repeat from run to run. An extra or moved crt_rand
    // call changes every frame drawn after it.
    crt_srand(7);
    unsigned seed = 7;
    // The sizes include a single pixel, a single column and a single row, where the frame has no
    // room to move in one or both directions.
    const int sizes[][2] = { { 1, 1 }, { 1, 40 }, { 37, 1 }, { 64, 48 }, { 203, 91 } };
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : sizes) {
            const int width = size[0];
            const int height = size[1];
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, width, height, 100 + width);
            const CPixels source = ReadPixels(image.Ptr());
            for (int frames = 0; frames < 3; frames++) {
                // The remainder gives 1 to width, so a frame is never empty. The origin is then
                // drawn from 0 to width - w, which keeps the frame inside the image: for width 37
                // and w 30 the left edge is at most 7 and the right edge at most 37.
                const int w = 1 + crt_rand() % width;
                const int h = 1 + crt_rand() % height;
                const LObj::CPoint origin(crt_rand() % (width - w + 1), crt_rand() % (height - h + 1));
                const LObj::CRect frame(origin.x, origin.y, origin.x + w, origin.y + h);
                // The seed goes up before use, so the first frame gets 8 and no two frames share a
                // seed.
                std::vector<CRegionCase> regions = RegionCases(frame, ++seed);
                // A region that fills its whole frame leaves no pixel to the fill, so both colours
                // must give the same plain crop.
                regions.push_back({ "frame", MakeRectRegion(frame) });
                for (const CRegionCase& region : regions) {
                    for (const Image::CColor& fill : { Image::CColor::Black(), Image::CColor::White() }) {
                        SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << width << "x" << height
                                                          << ", " << region.Name << " in " << w << "x" << h << " at "
                                                          << origin.x << "," << origin.y << ", fill " << std::hex
                                                          << fill.Packed);
                        params->SetRegion(region.Region.Ptr());
                        params->SetFillColor(fill);
                        const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
                        // A result of another colority stops the test here, before its pixels are
                        // compared with a reference built for the source's colority.
                        ASSERT_EQ(result->GetColority(), colority);
                        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), ExpectedCut(source, region.Region.Ptr(), fill));
                    }
                }
            }
        }
    }
}

// Whatever row is asked first and whatever strips the source comes in, the result is the same; every source row
// taken is given back.
TEST_F(CutTransformer, RowsDoNotDependOnTheOrderTheyAreAskedIn)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        // Wide enough for strips of a few rows, so that later strips are fetched on their own.
        const LObj::CPtr<Image::IImage> plain = MakeRandomImage(colority, 12000, 40, 3);
        const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(plain.Ptr(), 7);
        for (const CRegionCase& region : RegionCases(LObj::CRect(2000, 2, 10000, 37), 11)) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << region.Name);
            params->SetRegion(region.Region.Ptr());
            // No fill colour is set in this test. The reference uses black because that is what
            // new parameters hold.
            const CPixels expected = ExpectedCut(ReadPixels(plain.Ptr()), region.Region.Ptr(), Image::CColor::Black());
            EXPECT_SAME_PIXELS(ExpectStripInvariant(plain.Ptr(), Runner()), expected);
            // The last row first, the source's strips kept by no one while the result lives.
            const LObj::CPtr<Image::IImage> result = Run(lazy.Ptr());
            const int last = result->GetImageInfo()->GetHeight() - 1;
            // Guards the point of the test: the last row must lie well below the first ones, or
            // asking for it first would skip hardly anything.
            ASSERT_GT(last, 7);
            // Must come before ReadPixels. Once the whole result has been read, touching the last
            // row would no longer show whether the order matters.
            TouchRow(result.Ptr(), last);
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
            // Checked while the result is still alive, so the rows must have been given back by
            // the reading itself and not by the result's destruction.
            EXPECT_EQ(Gesso::Test::GetHeldRowCount(lazy.Ptr()), 0);
        }
    }
}

// Relies on new parameters having no region. Even then the result must be a separate image object
// with equal content, not the source handed back.
TEST_F(CutTransformer, NoRegionCopiesTheWholeImageWithTheIdentity)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 45, 23, 5);
        // A new chain for each colority, so that the list compared below holds just the step added
        // by this run.
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        const LObj::CPtr<Image::IImage> result = Run(image.Ptr(), chain.Ptr());
        EXPECT_NE(result.Ptr(), image.Ptr());
        EXPECT_SAME_IMAGE(result.Ptr(), image.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 45x23" });
        CSize size;
        // The size is asked for without an image, from the source size and the parameters alone,
        // and must agree with what Transform gives.
        EXPECT_TRUE(transformer->GetResultSize(CSize(45, 23), params.Ptr(), size));
        EXPECT_EQ(size, CSize(45, 23));
    }
}

TEST_F(CutTransformer, ARegionGivesACropOfItsBoundingRectangle)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 100, 50, 9);
    // The pattern covers columns 10 to 12 and rows 20 to 22. Its top left cell is outside the
    // region, yet the crop still starts at (10,20), because the bounding rectangle decides and not
    // the first covered pixel.
    params->SetRegion(MakeRegion({ "..#", "###", ".#." }, LObj::CPoint(10, 20)).Ptr());
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<Image::IImage> result = Run(image.Ptr(), chain.Ptr());
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 3);
    EXPECT_EQ(result->GetImageInfo()->GetHeight(), 3);
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "crop 100x50->3x3 @(10,20)" });
    CSize size;
    EXPECT_TRUE(transformer->GetResultSize(CSize(100, 50), params.Ptr(), size));
    EXPECT_EQ(size, CSize(3, 3));
    // The converter made without running a cut must describe the same crop as the step that
    // Transform added to the chain.
    EXPECT_EQ(Gesso::Test::DescribeConverter(transformer->CreateCoordinatesConverter(CSize(100, 50), params.Ptr()).Ptr()),
        "crop 100x50->3x3 @(10,20)");
}

TEST_F(CutTransformer, ResultKeepsTheSourceInfoButItsSize)
{
    const LObj::CPtr<Image::IImage> plain = MakeRandomImage(Image::C_RGB, 30, 20, 4);
    const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImage> image = editor->SetMetadataEntry(plain.Ptr(), L"isPhoto", MakeInt64Entry(1).Ptr());
    // Right and bottom are exclusive: 13 - 3 gives the width 10 and 9 - 4 the height 5.
    params->SetRegion(MakeRectRegion(LObj::CRect(3, 4, 13, 9)).Ptr());
    const LObj::CPtr<Image::IImageInfo> info = Run(image.Ptr())->GetImageInfo();
    EXPECT_EQ(info->GetWidth(), 10);
    EXPECT_EQ(info->GetHeight(), 5);
    EXPECT_EQ(info->GetHorizontalResolution(), 300);
    // Stops the test on missing metadata, since the next line dereferences it.
    ASSERT_NE(info->GetMetadata(), nullptr);
    EXPECT_NE(info->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
}

// Each colority reads its own field of the record, whether or not the fields agree.
TEST_F(CutTransformer, EachColorityReadsItsOwnFieldOfTheFillColour)
{
    Image::CColor odd = Image::CColor::Black();
    odd.Blue = 10;
    odd.Green = 20;
    odd.Red = 30;
    odd.InkDensity = 99;
    odd.IsLight = 1;
    params->SetFillColor(odd);
    // The result is 2x2. Pixels (0,0) and (1,1) come from the source, while (1,0) and (0,1) take
    // the fill, so those are the ones to look at for the colour.
    params->SetRegion(MakeRegion({ "#.", ".#" }, LObj::CPoint(1, 1)).Ptr());
    // The source is all black, that is 1, so a 0 at (1,0) can only be the fill. The temporary
    // images live until the end of the full expression, long enough for ReadPixels to copy the
    // pixels out.
    const CPixels bw = ReadPixels(Run(MakeBWImage({ "####", "####", "####" }).Ptr()).Ptr());
    EXPECT_EQ(bw.At(1, 0), 0); // light flag set: white
    const CPixels gray = ReadPixels(Run(MakeGrayImage(4, 3, std::vector<uint8_t>(12, 5)).Ptr()).Ptr());
    EXPECT_EQ(gray.At(1, 0), 99);
    EXPECT_EQ(gray.At(0, 0), 5);
    const CPixels rgb = ReadPixels(Run(MakeRGBImage(4, 3, std::vector<uint8_t>(36, 7)).Ptr()).Ptr());
    EXPECT_EQ(rgb.At(1, 0, 0), 10);
    EXPECT_EQ(rgb.At(1, 0, 1), 20);
    EXPECT_EQ(rgb.At(1, 0, 2), 30);

    // Here the fields agree: pure red has a gray brightness of about 76, and 255 - 76 gives the
    // ink density 179.
    params->SetFillColor(Image::CColor::FromBGR(0, 0, 255));
    EXPECT_EQ(ReadPixels(Run(MakeGrayImage(4, 3, std::vector<uint8_t>(12, 5)).Ptr()).Ptr()).At(0, 1), 179);
}

std::vector<uint8_t> Store(LObj::IObject* object) { return SerializeBytes(object); }
// The name given here is the one that the archive errors are expected to carry in
// BadArchivesAreRefused.
void Load(LObj::IObject* object, const std::vector<uint8_t>& bytes) { DeserializeBytes(object, bytes, L"cut archive"); }

TEST_F(CutTransformer, ParametersArchiveTheRegionAndThePackedColour)
{
    // New parameters take six bytes: the version 0, a zero for no region, and four bytes of packed
    // black.
    EXPECT_EQ(Store(params.Ptr()), (std::vector<uint8_t>{ 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(params->GetRegion(), nullptr);
    EXPECT_EQ(params->GetFillColor(), Image::CColor::Black());

    // Fields that do not agree are stored as the packed value and come back consistent.
    Image::CColor odd = Image::CColor::FromBGR(0x11, 0x22, 0x33);
    odd.InkDensity = 3;
    odd.IsLight = 0;
    params->SetFillColor(odd);
    // The record comes back as it was set, with its odd ink density. Only the trip through the
    // archive below rebuilds it from the packed value.
    EXPECT_EQ(params->GetFillColor(), odd);
    params->SetRegion(MakeRegion({ "#.#", ".##" }, LObj::CPoint(4, 5)).Ptr());
    const std::vector<uint8_t> bytes = Store(params.Ptr());
    // Without at least four bytes, bytes.end() - 4 would point before the start of the vector.
    ASSERT_GE(bytes.size(), 4u);
    // The packed value is 0x00112233 with red in the lowest byte, stored low byte first, so red
    // 0x33 leads and the unused top byte ends the archive.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{ 0x33, 0x22, 0x11, 0x00 }));
    const LObj::CPtr<Image::ICutParams> loaded = Create<Image::ICutParams>(L"Image.CutParams");
    Load(loaded.Ptr(), bytes);
    EXPECT_EQ(loaded->GetFillColor(), Image::CColor::FromBGR(0x11, 0x22, 0x33));
    ASSERT_NE(loaded->GetRegion(), nullptr);
    // The rectangle is 3 wide and 2 high, from (4,5) to (7,7), so this checks the position of the
    // region as well as its shape.
    EXPECT_EQ(RegionArt(loaded->GetRegion().Ptr(), LObj::CRect(4, 5, 7, 7)), (CArt{ "#.#", ".##" }));

    // Packed values beyond 24 bits: the components come from the low bytes, the packed field stays as stored.
    struct {
        // In 0x12345678 the low byte 0x78 is red, 0x56 green and 0x34 blue, and 0x12 survives only
        // in Packed. Middle gray 0x80 has the ink density 255 - 128 = 127 and does not count as
        // light.
        uint32_t Packed;
        uint8_t Blue, Green, Red, Ink;
        int Light;
    } colours[] = { { 0xFFFFFFFFu, 255, 255, 255, 0, 1 }, { 0x12345678u, 0x34, 0x56, 0x78, 163, 0 },
        { 0x00000000u, 0, 0, 0, 255, 0 }, { 0x00FFFFFFu, 255, 255, 255, 0, 1 }, { 0x80808080u, 128, 128, 128, 127, 0 } };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.Packed);
        Load(loaded.Ptr(), { 0, 0, static_cast<uint8_t>(c.Packed), static_cast<uint8_t>(c.Packed >> 8),
                               static_cast<uint8_t>(c.Packed >> 16), static_cast<uint8_t>(c.Packed >> 24) });
        const Image::CColor colour = loaded->GetFillColor();
        EXPECT_EQ(colour.Packed, c.Packed);
        EXPECT_EQ(colour.Blue, c.Blue);
        EXPECT_EQ(colour.Green, c.Green);
        EXPECT_EQ(colour.Red, c.Red);
        EXPECT_EQ(colour.InkDensity, c.Ink);
        EXPECT_EQ(colour.IsLight, c.Light);
        // On the first pass the object still holds the region loaded above, so this also shows
        // that loading an archive without a region clears the old one.
        EXPECT_EQ(loaded->GetRegion(), nullptr);
    }
}

TEST_F(CutTransformer, BadArchivesAreRefused)
{
    // A stored object of another interface where the region belongs.
    const LObj::CPtr<Image::ICutParams> other = Create<Image::ICutParams>(L"Image.CutParams");
    // Version, region slot and four colour bytes are all in place, so the kind of the stored
    // object is the only thing wrong.
    std::vector<uint8_t> wrongObject{ 0 };
    const std::vector<uint8_t> object = StoreObject(other.Ptr());
    wrongObject.insert(wrongObject.end(), object.begin(), object.end());
    wrongObject.insert(wrongObject.end(), { 0, 0, 0, 0 });
    EXPECT_CHECK_ERROR(Load(params.Ptr(), wrongObject), L"ERR_BAD_ARCHIVE", L"cut archive");
    // Version 0 and no region, but just three of the four colour bytes, so the archive ends too
    // early.
    EXPECT_CHECK_ERROR(Load(params.Ptr(), { 0, 0, 1, 2, 3 }), L"ERR_BAD_ARCHIVE", L"cut archive");
    // The same six bytes as new parameters give, except for version 1.
    EXPECT_CHECK_ERROR(Load(params.Ptr(), { 1, 0, 0, 0, 0, 0 }), L"ERR_BAD_ARCHIVE_VERSION", L"cut archive");
}

TEST_F(CutTransformer, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 20, 10, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "cuttransformer", 28);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "cuttransformer", 30);
    // An image is passed as the parameters: not null, but without the interface the transformer
    // needs.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), image.Ptr(), nullptr), "errors", 148);
    CSize size;
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(20, 10), nullptr), "cuttransformer", 82);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(20, 10), nullptr, size), "cuttransformer", 99);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(20, 10), image.Ptr(), size), "errors", 148);

    const LObj::CPtr<Image::IImage> strange = new CStubImage(image.Ptr());
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, strange.Ptr(), params.Ptr(), nullptr), "cuttransformer", 68);

    // Regions leaving the image, on every side.
    const LObj::CRect outside[] = { { -1, 0, 5, 5 }, { 0, -1, 5, 5 }, { 15, 0, 21, 5 }, { 0, 5, 5, 11 } };
    for (const LObj::CRect& rect : outside) {
        params->SetRegion(MakeRectRegion(rect).Ptr());
        EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr), "cuttransformer", 36);
    }
    // An empty region, and images without rows or columns, whose whole-image region is empty.
    params->SetRegion(Create<Image::IRegion>(L"Image.Region").Ptr());
    // An empty region is refused by a different check from the one that catches regions leaving
    // the image.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr), "cutimagebase", 39);
    // Needed before the loop: the empty region left in the parameters would raise the same error
    // and hide whether empty images are refused on their own account.
    params->SetRegion(nullptr);
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const CSize& empty : { CSize(0, 6), CSize(6, 0) }) {
            const LObj::CPtr<Image::IImage> none = colority == Image::C_BW
                ? Services()->CreateWritableBWImage(empty.Width, empty.Height, 300)
                : (colority == Image::C_Gray ? Services()->CreateWritableGrayImage(empty.Width, empty.Height, 300)
                                             : Services()->CreateWritableRGBImage(empty.Width, empty.Height, 300));
            EXPECT_INTERNAL_ERROR(transformer->Transform(result, none.Ptr(), params.Ptr(), nullptr), "cutimagebase", 39);
        }
    }
}

} // namespace
