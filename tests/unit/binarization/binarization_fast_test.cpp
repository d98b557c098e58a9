// The block-threshold binarizer on gray images: the vector road and the plain twins of its routines against a
// per-pixel reference, block edge rules, preparation state and bad input.
#include <gtest/gtest.h>
#include <algorithm>
#include "binarization_blocks.h"
#include "support/scanpages.h"
#include "oracles/binarization_reference.h"
#include "binarization/binarizationfast.h"
#include "binarization/binarizationfastblock.h"
#include "support/testsupport.h"

using namespace TestSupport;
namespace Ref = BinarizationReference;

namespace {

// Generated gray images go through CBinarizationFast and are judged against a reference that works
// out the block grid, the thresholds and the black pixels on its own. MatchesReference checks the
// finished object, while PlainRoadsAgree calls the measuring and row routines directly, so that a
// fault in one road can be told from a fault in the whole. The later tests set thresholds by hand,
// use one object for several images and feed it sources it must pass through or refuse. Thresholds
// can be read, set or applied only after a gray image has been prepared, either by Prepare or
// inside Transform.
LObj::CPtr<Image::CBinarizationFast> MakeBinarizer()
{
    return LObj::CPtr<Image::CBinarizationFast>(new Image::CBinarizationFast());
}

// The reference keeps one value per pixel, 1 for black, row after row. It replaces the pixel data
// whole, so it must hold width * height values.
CPixels BlackPixels(const std::vector<uint8_t>& black, int width, int height)
{
    CPixels pixels = MakePixels(Image::C_BW, width, height);
    pixels.Data = black;
    return pixels;
}

// Every block threshold and every pixel of the result against the reference.
::testing::AssertionResult MatchesReference(Image::CBinarizationFast* binarizer, const Image::IImage* result,
    const Ref::CResult& expected, int width, int height)
{
    // The grid sizes come first because the loops below run over the expected grid, and asking a
    // smaller one for a block outside it raises an internal error instead of a readable failure.
    if (binarizer->GetBlockColumns() != expected.Columns || binarizer->GetBlockRows() != expected.Rows) {
        return ::testing::AssertionFailure() << "grid " << binarizer->GetBlockColumns() << "x"
                                             << binarizer->GetBlockRows();
    }
    for (int by = 0; by < expected.Rows; by++) {
        for (int bx = 0; bx < expected.Columns; bx++) {
            // GetThreshold takes pixel coordinates, so each block is asked at its top-left pixel.
            // That pixel lies inside the image even for a cut-off last block: at width 33, block 1
            // is read at x 32.
            const int actual = binarizer->GetThreshold(32 * bx, 32 * by);
            if (actual != expected.At(bx, by).Threshold) {
                return ::testing::AssertionFailure() << "block (" << bx << ", " << by << ") threshold " << actual
                                                     << ", expected " << expected.At(bx, by).Threshold;
            }
        }
    }
    return SamePixels(ReadPixels(result), BlackPixels(expected.Black, width, height));
}

// The records are compared with plain equality and no tolerance, so a measuring routine that
// rounds differently in one of these fields counts as different.
bool SameBlock(const Image::CBlockInfo& a, const Image::CBlockInfo& b)
{
    return a.Threshold == b.Threshold && a.Deviation == b.Deviation && a.CellDeviation == b.CellDeviation &&
        a.Mean == b.Mean && a.Asymmetry == b.Asymmetry && a.HorizontalVariation == b.HorizontalVariation &&
        a.VerticalVariation == b.VerticalVariation && a.LocalDeviation == b.LocalDeviation &&
        a.IsContrast == b.IsContrast && a.IsAnisotropic == b.IsAnisotropic && a.HasThreshold == b.HasThreshold;
}

// The plain roads beside the vector ones over one image: every full block measured both ways gives the same
// record, and every row binarized both ways under the grid's thresholds gives the same runs, which are the
// reference's pixels.
::testing::AssertionResult PlainRoadsAgree(const std::vector<uint8_t>& ink, int width, int height, const Ref::CResult& grid)
{
    // One table serves both routines, so a difference between their records cannot come from the
    // square roots they look up.
    std::vector<int32_t> sqrtTable(Image::BinarizationSqrtTableSize);
    Image::FillBinarizationSqrtTable(sqrtTable.data());
    const uint8_t* rows[Image::BinarizationBlockSize];
    // Only whole blocks are measured here. A 65x97 image gives 2 x 3 of them, and an image
    // narrower or lower than 32 gives none and goes straight to the row check.
    for (int y0 = 0; y0 + 32 <= height; y0 += 32) {
        for (int i = 0; i < 32; i++) {
            // The pointers go to the start of the image rows, not of the block. The column offset
            // x0 is passed separately, so one set of pointers serves the whole band of blocks.
            rows[i] = ink.data() + static_cast<size_t>(y0 + i) * width;
        }
        for (int x0 = 0; x0 + 32 <= width; x0 += 32) {
            Image::CBlockInfo vector;
            Image::CBlockInfo plain;
            Image::MeasureFullBlock(rows, x0, sqrtTable.data(), vector);
            Image::MeasureFullBlockScalar(rows, x0, sqrtTable.data(), plain);
            if (!SameBlock(vector, plain)) {
                return ::testing::AssertionFailure() << "block at (" << x0 << ", " << y0 << ") measured apart";
            }
        }
    }
    std::vector<Image::CBlockInfo> blockRow(static_cast<size_t>(grid.Columns));
    // Runs are stored as begin and end pairs, and a row of alternating pixels needs the most room.
    // At width 3 with black at 0 and 2 that is 4 coordinates, one more than the width, and the end
    // mark must fit as well.
    std::vector<int16_t> vector(static_cast<size_t>(width) + 4);
    std::vector<int16_t> plain(static_cast<size_t>(width) + 4);
    for (int y = 0; y < height; y++) {
        for (int bx = 0; bx < grid.Columns; bx++) {
            // Only the threshold is copied from the grid into the row's records. Row 40, for
            // example, takes the thresholds of block row 1.
            blockRow[bx].Threshold = grid.At(bx, y / 32).Threshold;
        }
        const uint8_t* row = ink.data() + static_cast<size_t>(y) * width;
        const int16_t* vectorEnd = Image::BinarizeRow(row, blockRow.data(), vector.data(), width);
        const int16_t* plainEnd = Image::BinarizeRowScalar(row, blockRow.data(), plain.data(), width);
        const int16_t* vectorBegin = vector.data();
        const int16_t* plainBegin = plain.data();
        // The form of std::equal with both ends also compares the lengths, so a row with an extra
        // run at its end fails too.
        if (!std::equal(vectorBegin, vectorEnd, plainBegin, plainEnd)) {
            return ::testing::AssertionFailure() << "row " << y << " binarized apart";
        }
        // The index i is kept from pixel to pixel, since the runs go from left to right. The run
        // list is thus walked once per row.
        for (int i = 0, x = 0; x < width; x++) {
            // A run's end is exclusive: the pair 3, 5 covers pixels 3 and 4, and at x 5 the loop
            // moves on. The test for RLE_END must stay first, because no pair can be read from the
            // end mark on.
            while (plain[i] != Image::RLE_END && plain[i + 1] <= x) {
                i += 2;
            }
            const int black = plain[i] != Image::RLE_END && plain[i] <= x ? 1 : 0;
            if (black != grid.Black[static_cast<size_t>(y) * width + x]) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") on the plain road";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One generated image. The seed fixes its content, so a case that fails under its Name can be
// repeated alone.
struct CImageCase {
    const char* Name;
    int Width;
    int Height;
    int Kind; // 0 mixed blocks, 1 scan-like page, 2 noise
    unsigned Seed;
};

std::vector<uint8_t> MakeInk(const CImageCase& c)
{
    // The third argument grows with the page width and is rounded down: width 640 gives 77, width
    // 1000 gives 120.
    if (c.Kind == 1) {
        return ScanPages::MakeScanPage(c.Width, c.Height, c.Width * 300 / 2480, c.Seed).Ink;
    }
    if (c.Kind == 2) {
        // Seeding here makes the noise independent of the cases that ran before it.
        crt_srand(c.Seed);
        std::vector<uint8_t> ink(static_cast<size_t>(c.Width) * c.Height);
        for (auto& v : ink) {
            v = static_cast<uint8_t>(crt_rand() % 256);
        }
        return ink;
    }
    return BinarizationBlocks::MakeMixedImage(c.Width, c.Height, c.Seed);
}

// The sizes lie around the 32-pixel block: less than one block, exactly one, and one pixel more.
// 33x33 has a 2 x 2 grid whose last column and row are one pixel thick, and 129x40 has five
// columns with the last one pixel wide.
const CImageCase ImageCases[] = {
    { "1x1", 1, 1, 0, 1 },
    { "1 wide", 1, 70, 0, 2 },
    { "1 high", 70, 1, 0, 3 },
    { "3x3", 3, 3, 2, 4 },
    { "31x31", 31, 31, 2, 5 },
    { "one block", 32, 32, 0, 6 },
    { "33x33", 33, 33, 0, 7 },
    { "65x97", 65, 97, 0, 8 },
    { "100x64", 100, 64, 2, 9 },
    { "129x40", 129, 40, 0, 10 },
    { "mixed 300x260", 300, 260, 0, 11 },
    { "mixed 611x419", 611, 419, 0, 12 },
    { "page 640x480", 640, 480, 1, 13 },
    { "page 803x1021", 803, 1021, 1, 14 },
    { "page 2x1", 1000, 35, 1, 15 },
};

TEST(BinarizationFast, BothRoadsAgreeWithTheReference)
{
    int contrastBlocks = 0;
    int anisotropicBlocks = 0;
    for (const CImageCase& c : ImageCases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> ink = MakeInk(c);
        const Ref::CResult expected = Ref::Binarize(ink, c.Width, c.Height);
        // The kinds are counted in the reference's blocks, not in the binarizer's. The totals at
        // the end fail if changed generators or cases stop producing such blocks, when agreement
        // would prove much less.
        for (const Ref::CBlock& b : expected.Blocks) {
            contrastBlocks += b.IsContrast ? 1 : 0;
            anisotropicBlocks += b.IsAnisotropic ? 1 : 0;
        }
        const LObj::CPtr<Image::IImage> image = MakeGrayImage(c.Width, c.Height, ink);
        // A new object for each case keeps one image's grid from reaching the next. Reuse has its
        // own test below.
        const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
        LObj::CPtr<Image::IImage> result;
        binarizer->Transform(result, image.Ptr(), nullptr, nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetColority(), Image::C_BW);
        EXPECT_TRUE(MatchesReference(binarizer.Ptr(), result.Ptr(), expected, c.Width, c.Height));
        EXPECT_TRUE(PlainRoadsAgree(ink, c.Width, c.Height, expected));
    }
    // The cases reach the seeding, both spreading passes and the smoothing.
    EXPECT_GT(contrastBlocks, 50);
    EXPECT_GT(anisotropicBlocks, 5);
}

// Thresholds set from outside: a full span clamps to 0 .. 255, the narrower last span of a row does not.
TEST(BinarizationFast, FullSpansClampTheThresholdAndTheLastSpanDoesNot)
{
    // Width 40 splits each row into a full span of 32 pixels and a last one of 8. Height 33 adds a
    // second block row that is one pixel high.
    const int width = 40;
    const int height = 33;
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < ink.size(); i++) {
        // Every fifth pixel is ink 0, the value for which a negative threshold matters. The others
        // spread over the byte range up to 255.
        ink[i] = static_cast<uint8_t>((i * 37) % 5 == 0 ? 0 : (i * 11) % 256);
    }
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(width, height, ink);
    for (int base : { -5, -1, 0, 254, 255, 256, 300 }) {
        SCOPED_TRACE(base);
        Ref::CResult grid;
        grid.Columns = 2;
        grid.Rows = 2;
        grid.Blocks.assign(4, Ref::CBlock());
        const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
        // Prepare comes first because it lays out the grid; the thresholds it measures are then
        // overwritten one by one.
        binarizer->Prepare(image.Ptr());
        for (int by = 0; by < 2; by++) {
            for (int bx = 0; bx < 2; bx++) {
                // The four blocks get base, base + 1, base + 3 and base + 4, all different, so
                // swapped rows and columns would show. Base -1 gives -1, 0, 2 and 3, on both sides
                // of the lower limit.
                const int t = base + bx + 3 * by;
                binarizer->SetBlockThreshold(bx, by, t);
                grid.Blocks[by * 2 + bx].Threshold = t;
            }
        }
        // Pixel (39, 32) lies in block (1, 1). The threshold reads back as it was set, even -1 or
        // 304: clamping belongs to the row step, not to the stored value.
        EXPECT_EQ(binarizer->GetThreshold(39, 32), base + 4);
        const LObj::CPtr<Image::IImage> result = binarizer->CreateBitonalImage();
        grid.Black = Ref::ApplyThresholds(ink, width, height, grid);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), BlackPixels(grid.Black, width, height));
        EXPECT_TRUE(PlainRoadsAgree(ink, width, height, grid));
    }
    // The rule itself, by hand: ink 0 under threshold -5 is white in a full span and black in the last one.
    const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
    const LObj::CPtr<Image::IImage> zeros = MakeGrayImage(width, 1, std::vector<uint8_t>(width, 0));
    binarizer->Prepare(zeros.Ptr());
    binarizer->SetBlockThreshold(0, 0, -5);
    binarizer->SetBlockThreshold(1, 0, -5);
    const CPixels pixels = ReadPixels(binarizer->CreateBitonalImage().Ptr());
    // A pixel is black when its ink is above the threshold. In the full span -5 becomes 0, and 0
    // is not above 0, so pixels 0 to 31 stay white; in the last span 0 is above -5, so 32 to 39
    // turn black.
    for (int x = 0; x < width; x++) {
        EXPECT_EQ(pixels.At(x, 0), x < 32 ? 0 : 1) << x;
    }
}

// With the threshold equal to the ink, no pixel is above it, so even solid ink 255 comes out
// white. The 97x70 size also covers cut-off blocks: the last column is 1 pixel wide and the last
// row 6 high.
TEST(BinarizationFast, UniformImagesAreWhiteWithTheirValueAsThreshold)
{
    for (uint8_t value : { 0, 1, 77, 128, 254, 255 }) {
        SCOPED_TRACE(static_cast<int>(value));
        const int width = 97;
        const int height = 70;
        const LObj::CPtr<Image::IImage> image = MakeGrayImage(width, height, std::vector<uint8_t>(width * height, value));
        const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
        LObj::CPtr<Image::IImage> result;
        binarizer->Transform(result, image.Ptr(), nullptr, nullptr);
        for (int y = 0; y < height; y += 32) {
            for (int x = 0; x < width; x += 32) {
                EXPECT_EQ(binarizer->GetThreshold(x, y), value);
            }
        }
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), MakePixels(Image::C_BW, width, height, 0));
    }
}

TEST(BinarizationFast, ThresholdsAreReadBlockByBlock)
{
    const std::vector<uint8_t> ink = BinarizationBlocks::MakeMixedImage(70, 40, 21);
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(70, 40, ink);
    const Ref::CResult expected = Ref::Binarize(ink, 70, 40);
    const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
    binarizer->Prepare(image.Ptr());
    // The points sit on both sides of the block borders: x 31 still belongs to column 0 and x 32
    // to column 1. Pixel (69, 39) is the image's last, in a block only 6 wide and 8 high.
    struct {
        int X, Y, Bx, By;
    } cases[] = { { 0, 0, 0, 0 }, { 31, 31, 0, 0 }, { 32, 0, 1, 0 }, { 69, 39, 2, 1 }, { 64, 31, 2, 0 }, { 5, 32, 0, 1 } };
    for (const auto& c : cases) {
        EXPECT_EQ(binarizer->GetThreshold(c.X, c.Y), expected.At(c.Bx, c.By).Threshold) << c.X << "," << c.Y;
    }
}

// The grid goes from 7 x 5 blocks to 3 x 10 and back to 7 x 5, so each dimension both shrinks and
// grows. Block records left over from an earlier image would show up as wrong thresholds.
TEST(BinarizationFast, PreparingAgainGivesTheThresholdsOfAFreshObject)
{
    const std::vector<uint8_t> first = BinarizationBlocks::MakeMixedImage(200, 150, 31);
    const std::vector<uint8_t> other = BinarizationBlocks::MakeMixedImage(90, 300, 32);
    const std::vector<uint8_t> second = BinarizationBlocks::MakeMixedImage(200, 150, 33);
    const LObj::CPtr<Image::CBinarizationFast> reused = MakeBinarizer();
    reused->Prepare(MakeGrayImage(200, 150, first).Ptr());
    reused->Prepare(MakeGrayImage(90, 300, other).Ptr());
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(200, 150, second);
    LObj::CPtr<Image::IImage> result;
    reused->Transform(result, image.Ptr(), nullptr, nullptr);
    EXPECT_TRUE(MatchesReference(reused.Ptr(), result.Ptr(), Ref::Binarize(second, 200, 150), 200, 150));
}

TEST(BinarizationFast, BitonalAndEmptySourcesAreNotPrepared)
{
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#..#", ".##." });
    const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
    LObj::CPtr<Image::IImage> result;
    binarizer->Transform(result, bitonal.Ptr(), nullptr, nullptr);
    // A bitonal source comes back as the same object, not as a copy. No grid is built for it, so
    // asking for a threshold is an error.
    EXPECT_EQ(result.Ptr(), bitonal.Ptr());
    EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(0, 0), "binarizationfast", 1102);

    // Either side may be zero, in any of the three colorities. The bitonal 4x0 case matters
    // because an empty bitonal source is not handed back as the filled one above is.
    struct {
        int Colority, Width, Height;
    } empties[] = { { Image::C_Gray, 0, 5 }, { Image::C_Gray, 7, 0 }, { Image::C_RGB, 0, 3 }, { Image::C_BW, 4, 0 },
        { Image::C_Gray, 0, 0 } };
    for (const auto& e : empties) {
        SCOPED_TRACE(::testing::Message() << e.Colority << " " << e.Width << "x" << e.Height);
        // The resolution of 150 is given here so that the checks below can see it carried over to
        // the new empty result.
        const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(e.Width, e.Height, 150, 150, nullptr, nullptr);
        LObj::CPtr<Image::IImage> empty;
        if (e.Colority == Image::C_Gray) {
            empty = Services()->CreateWritableGrayImage(info.Ptr());
        } else if (e.Colority == Image::C_RGB) {
            empty = Services()->CreateWritableRGBImage(info.Ptr());
        } else {
            empty = Services()->CreateWritableBWImage(info.Ptr());
        }
        binarizer->Transform(result, empty.Ptr(), nullptr, nullptr);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result.Ptr(), empty.Ptr());
        EXPECT_EQ(result->GetColority(), Image::C_BW);
        EXPECT_EQ(result->GetImageInfo()->GetWidth(), e.Width);
        EXPECT_EQ(result->GetImageInfo()->GetHeight(), e.Height);
        EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 150);
        EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(0, 0), "binarizationfast", 1102);
    }
}

// The output keeps the size of the source, so the chain gets a single identity step of 45x20.
// GetResultSize answers the same on an object that has prepared nothing.
TEST(BinarizationFast, TransformAppendsTheIdentity)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(45, 20, BinarizationBlocks::MakeMixedImage(45, 20, 41));
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    MakeBinarizer()->Transform(result, image.Ptr(), nullptr, chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 45x20" });
    CSize size;
    EXPECT_TRUE(MakeBinarizer()->GetResultSize(CSize(45, 20), nullptr, size));
    EXPECT_EQ(size, CSize(45, 20));
}

TEST(BinarizationFast, BadInputIsReported)
{
    const LObj::CPtr<Image::CBinarizationFast> binarizer = MakeBinarizer();
    LObj::CPtr<Image::IImage> result;
    // A null source is reported by the binarizer itself in Transform, but under "object" in
    // Prepare. The checks before the first Prepare also show that a new object has neither
    // thresholds nor a result.
    EXPECT_INTERNAL_ERROR(binarizer->Transform(result, nullptr, nullptr, nullptr), "binarizationfast", 1057);
    EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(0, 0), "binarizationfast", 1102);
    EXPECT_INTERNAL_ERROR(binarizer->CreateBitonalImage(), "binarizationfast", 1102);
    EXPECT_INTERNAL_ERROR(binarizer->Prepare(nullptr), "object", 480);

    // A bitonal image cannot be prepared; what was measured before does not stay behind.
    binarizer->Prepare(MakeGrayImage(64, 64, std::vector<uint8_t>(64 * 64, 90)).Ptr());
    // The refused call still wipes the earlier state: pixel (2, 1) now reads 128, not the 90
    // measured before, and no image can be made from it.
    EXPECT_INTERNAL_ERROR(binarizer->Prepare(MakeBWImage({ "#.#", "..." }).Ptr()), "binarizationfast", 1121);
    EXPECT_EQ(binarizer->GetThreshold(2, 1), 128);
    EXPECT_INTERNAL_ERROR(binarizer->CreateBitonalImage(), "binarizationfast", 1102);

    // Points outside the prepared grid have no threshold.
    binarizer->Prepare(MakeGrayImage(40, 40, std::vector<uint8_t>(1600, 9)).Ptr());
    // A 40x40 image has a 2 x 2 grid that reaches to pixel 63, so 64 is the first coordinate past
    // it. The negative point is -40 because -40 / 32 is -1 in C++, while -5 / 32 would be 0.
    // SetBlockThreshold counts in blocks, so column 2 is already outside.
    EXPECT_EQ(binarizer->GetThreshold(39, 39), 9);
    EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(64, 0), "binarizationfast", 1102);
    EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(0, 64), "binarizationfast", 1102);
    EXPECT_INTERNAL_ERROR(binarizer->GetThreshold(-40, 0), "binarizationfast", 1102);
    EXPECT_INTERNAL_ERROR(binarizer->SetBlockThreshold(2, 0, 5), "binarizationfast", 1102);

    // Bitonal lines hold coordinates below 32767: a wider gray image is refused, not written as garbage.
    const LObj::CPtr<Image::IImage> wide = MakeGrayImage(32767, 1, std::vector<uint8_t>(32767, 200));
    // A run that touches the right edge ends at the width itself, so 32767 is the first width that
    // breaks the limit. This is reported as a check error with the size in its text, unlike the
    // internal errors above.
    EXPECT_CHECK_ERROR(binarizer->Transform(result, wide.Ptr(), nullptr, nullptr), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG",
        L"32767 x 1");
}

} // namespace
