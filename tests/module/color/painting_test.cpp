// Painting through the loader: random shapes and colours, inside and outside the image, against a per-pixel
// painter written here (list order, a later region wins), in any row order and strip height, on all three
// colorities; worked cases, the source returned when nothing paints, the archive and bad input.
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "igausssmoothingparams.h"
#include "ipaintingparams.h"
#include "support/stubimage.h"
#include "support/testarchives.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// A shape placed with its top-left at Origin, and its colour.
struct CShape {
    // One string per row, where '#' belongs to the shape and other characters are holes. Rows may
    // differ in length.
    CArt Art;
    // May be negative or beyond the image; the parts outside are simply not painted.
    LObj::CPoint Origin;
    // Each colority uses its own part of the colour: IsLight for bitonal, InkDensity for gray and
    // the three channels for RGB.
    Image::CColor Colour;
};

class Painting : public CTransformerTest<Image::IPaintingParams> {
protected:
    Painting() : CTransformerTest(L"Image.PaintingTransformer", L"Image.PaintingParams") {}

    // Builds a new region list on each call, so shapes of an earlier call do not linger. The
    // vector's order is the painting order.
    void SetShapes(const std::vector<CShape>& shapes)
    {
        const auto regions = Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
        for (const CShape& shape : shapes) {
            regions->AddRegion(MakeRegion(shape.Art, shape.Origin).Ptr(), shape.Colour, 0);
        }
        params->SetPaintRegions(regions.Ptr());
    }
};

// Moves the pixel into the art's own coordinates. With the origin at (-1, 2), pixel (0, 2) reads
// column 1 of row 0. The row is checked before it is indexed, and its own length limits the
// column.
bool Inside(const CShape& shape, int x, int y)
{
    const int ax = x - shape.Origin.x, ay = y - shape.Origin.y;
    return ay >= 0 && ay < static_cast<int>(shape.Art.size()) && ax >= 0 && ax < static_cast<int>(shape.Art[ay].size())
        && shape.Art[ay][ax] == '#';
}

// Goes over the whole page once for each shape, so a later shape overwrites an earlier one without
// any handling of overlaps.
CPixels Reference(const CPixels& source, const std::vector<CShape>& shapes)
{
    CPixels out = source;
    for (const CShape& shape : shapes) {
        for (int y = 0; y < out.Height; ++y) {
            for (int x = 0; x < out.Width; ++x) {
                if (!Inside(shape, x, y)) {
                    continue;
                }
                if (out.Colority == Image::C_BW) {
                    // A bitonal 1 is black, so a light colour clears the pixel and a dark one sets
                    // it.
                    out.At(x, y) = shape.Colour.IsLight ? 0 : 1;
                } else if (out.Colority == Image::C_Gray) {
                    out.At(x, y) = shape.Colour.InkDensity;
                } else {
                    out.At(x, y, 0) = shape.Colour.Blue;
                    out.At(x, y, 1) = shape.Colour.Green;
                    out.At(x, y, 2) = shape.Colour.Red;
                }
            }
        }
    }
    return out;
}

// Gives 0 to n - 1, so n must be positive.
int Random(int n) { return crt_rand() % n; }

CShape RandomShape(int width, int height)
{
    CShape shape;
    const int w = 1 + Random(width + 4), h = 1 + Random(height + 4);
    // For a page 9 wide the left edge falls between -4 and 10, so a shape can hang over either
    // side or miss the page entirely.
    shape.Origin = LObj::CPoint(Random(width + 6) - 4, Random(height + 6) - 4);
    for (int y = 0; y < h; ++y) {
        std::string row(static_cast<size_t>(w), '.');
        for (char& c : row) {
            // About a third of the cells are holes, which breaks rows into several runs; a small
            // shape may even be empty.
            c = Random(3) == 0 ? '.' : '#';
        }
        shape.Art.push_back(row);
    }
    shape.Colour = Image::CColor::FromBGR(static_cast<uint8_t>(Random(256)), static_cast<uint8_t>(Random(256)),
        static_cast<uint8_t>(Random(256)));
    return shape;
}

TEST_F(Painting, RandomShapesAgainstThePerPixelPainter)
{
    // The fixed seed makes the shapes the same on every run, so a failure can be repeated.
    crt_srand(12);
    const CSize sizes[] = { CSize(1, 1), CSize(1, 17), CSize(23, 1), CSize(9, 7), CSize(40, 31), CSize(3000, 90) };
    unsigned seed = 1;
    for (const CSize size : sizes) {
        for (int count : { 1, 2, 5, 12 }) {
            std::vector<CShape> shapes;
            for (int i = 0; i < count; ++i) {
                // On the page 3000 wide, shapes are at most 64 wide and start no further right
                // than column 61, leaving most of each row unpainted.
                shapes.push_back(RandomShape(std::min(size.Width, 60), size.Height));
            }
            SetShapes(shapes);
            for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
                SCOPED_TRACE(testing::Message() << size.Width << "x" << size.Height << ", " << count << " regions, colority " << colority);
                const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, size.Width, size.Height, seed++);
                EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Runner()), Reference(ReadPixels(image.Ptr()), shapes));
            }
        }
    }
}

TEST_F(Painting, WorkedCases)
{
    // Equal channels make the ink 255 minus their value: 205 gives 50 and 55 gives 200. The
    // asserts guard this, since the expected pixels below rest on it.
    const Image::CColor ink50 = Image::CColor::FromBGR(205, 205, 205), ink200 = Image::CColor::FromBGR(55, 55, 55);
    ASSERT_EQ(ink50.InkDensity, 50);
    ASSERT_EQ(ink200.InkDensity, 200);
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(8, 30, std::vector<uint8_t>(240, 0));
    // Two overlapping regions: the later one wins, also when it starts higher.
    for (int secondTop : { 12, 4 }) {
        // The second region ends at row 15 for either top: 4 rows from 12 or 12 rows from 4. Pixel
        // (4, 13) lies in both regions, (1, 13) only in the first and (1, 2) in neither.
        SetShapes({ { CArt(10, "######"), LObj::CPoint(0, 8), ink50 }, { CArt(static_cast<size_t>(16 - secondTop), "####"), LObj::CPoint(3, secondTop), ink200 } });
        const CPixels out = ExpectStripInvariant(gray.Ptr(), Runner());
        EXPECT_EQ(out.At(4, 13), 200) << secondTop;
        EXPECT_EQ(out.At(1, 13), 50) << secondTop;
        EXPECT_EQ(out.At(1, 2), 0) << secondTop;
    }
    // A region on rows 10 to 19, alone and beside another far below.
    for (bool alone : { true, false }) {
        std::vector<CShape> shapes = { { CArt(10, "##"), LObj::CPoint(2, 10), ink200 } };
        if (!alone) {
            shapes.push_back({ CArt(1, "#"), LObj::CPoint(0, 29), ink50 });
        }
        SetShapes(shapes);
        const CPixels out = ExpectStripInvariant(gray.Ptr(), Runner());
        // Rows 20 to 28 must stay 0 even when the other region stretches the painted range down to
        // row 29.
        for (int y = 0; y < 29; ++y) {
            EXPECT_EQ(out.At(2, y), y >= 10 && y < 20 ? 200 : 0) << y;
        }
    }
    // Bitonal: ink 100 is light and clears, ink 200 blackens.
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#.#.#.", "######" });
    SetShapes({ { CArt(2, "....##"), LObj::CPoint(0, 0), Image::CColor::FromBGR(155, 155, 155) } });
    EXPECT_SAME_PIXELS(ReadPixels(Run(bw.Ptr()).Ptr()), PixelsFromArt({ "#.#...", "####.." }));
    SetShapes({ { CArt(2, "....##"), LObj::CPoint(0, 0), ink200 } });
    EXPECT_SAME_PIXELS(ReadPixels(Run(bw.Ptr()).Ptr()), PixelsFromArt({ "#.#.##", "######" }));
}

TEST_F(Painting, NothingToPaintGivesTheSource)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 6, 4, 3);
    SetShapes({});
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    // Even with the source returned, the chain gets its identity step.
    EXPECT_EQ(Run(rgb.Ptr(), chain.Ptr()).Ptr(), rgb.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 6x4" });
    // These regions are in the list but have no cells, and must be treated like an empty list.
    SetShapes({ { CArt(2, "..."), LObj::CPoint(0, 0), Image::CColor::Black() },
        { CArt(1, "."), LObj::CPoint(3, 3), Image::CColor::Black() } });
    EXPECT_EQ(Run(rgb.Ptr()).Ptr(), rgb.Ptr());
}

TEST_F(Painting, ParametersArchive)
{
    EXPECT_TRUE(params->GetPaintRegions().IsNull());
    const std::vector<CShape> shapes = { { CArt(3, "#.#"), LObj::CPoint(-1, 2), Image::CColor::FromBGR(1, 2, 3) },
        { CArt(1, "##"), LObj::CPoint(4, 0), Image::CColor::White() } };
    // The first shape starts at column -1, so the archive must also preserve a negative position.
    SetShapes(shapes);
    const auto loaded = Create<Image::IPaintingParams>(L"Image.PaintingParams");
    DeserializeBytes(loaded.Ptr(), SerializeBytes(params.Ptr()));
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 7, 6, 4);
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, rgb.Ptr(), loaded.Ptr(), nullptr);
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(ReadPixels(rgb.Ptr()), shapes));
    // Stored without paint regions, it does not load.
    const auto empty = Create<Image::IPaintingParams>(L"Image.PaintingParams");
    // Storing without regions raises no report; the failure comes on loading.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), SerializeBytes(empty.Ptr()), L"paint archive"),
        L"ERR_BAD_ARCHIVE_VERSION", L"paint archive");
}

TEST_F(Painting, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 5, 4, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "paintingtransformer", 40);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "paintingtransformer", 44);
    const auto other = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // New parameters have null regions, which is an error, unlike the empty list that returns the
    // source.
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "paintingtransformer", 48);
    // With regions set, the run gets past that failure and reaches the one for the stub image.
    SetShapes({ { CArt(1, "#"), LObj::CPoint(0, 0), Image::CColor::Black() } });
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    EXPECT_INTERNAL_ERROR(Run(strange.Ptr()), "paintingtransformer", 66);
}

} // namespace
