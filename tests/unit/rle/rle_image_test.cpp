// Bitonal blocks: layout, word count, validity, transposition and combination against a bit-array reference.
#include <gtest/gtest.h>
#include "support/testreports.h"
#include "oracles/rle_reference.h"

using namespace RLEReference;

namespace {

// Indexed as pixels[y][x], one element per pixel. The width travels separately, because an image
// without rows has no row to take it from.
typedef std::vector<CBits> CPixels;

// Draws from crt_rand, so a test has to call crt_srand first to get the same images on every run.
CPixels RandomPixels(int width, int height)
{
    CPixels pixels;
    for (int y = 0; y < height; ++y) {
        // Some lines repeat the one above, so long vertical runs occur too.
        if (y > 0 && crt_rand() % 3 == 0) {
            pixels.push_back(pixels.back());
        } else {
            pixels.push_back(RandomBits(width));
        }
    }
    return pixels;
}

CRLEImage ImageOfPixels(const CPixels& pixels, int width)
{
    std::vector<CLine> lines;
    for (const CBits& row : pixels) {
        lines.push_back(LineFromBits(row));
    }
    return ImageOf(lines, width);
}

// Expands each line to the image's own width, so a result of the wrong width also fails a pixel
// comparison.
CPixels PixelsOf(const CRLEImage& image)
{
    CPixels pixels;
    for (const CLine& line : LinesOf(image)) {
        pixels.push_back(TestSupport::ExpandLine(line.data(), image.GetWidth()));
    }
    return pixels;
}

// The plain reference for Transpose: one output row per source column, each as long as the source
// is high.
CPixels TransposedPixels(const CPixels& pixels, int width)
{
    CPixels out(width, CBits(pixels.size(), 0));
    for (size_t y = 0; y < pixels.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            out[x][y] = pixels[y][x];
        }
    }
    return out;
}

// Overwrites one coordinate of a copy of the lines.
CRLEImage Corrupted(const std::vector<CLine>& lines, int width, size_t line, size_t index, int value)
{
    // The index counts single coordinates: 0 and 1 are the first run's start and end, 2 and 3 the
    // second's, and the terminator pair follows the last run. The caller's lines stay intact for
    // the next case.
    std::vector<CLine> copy = lines;
    copy[line][index] = static_cast<int16_t>(value);
    return ImageOf(copy, width);
}

} // namespace

TEST(RLEImageData, BlockLayoutCountAndClone)
{
    // A new block has no owner yet: its count is 0 until a handle takes it below.
    CRLEImageData* raw = CRLEImageData::Create(5);
    EXPECT_EQ(raw->RefCount(), 0);
    EXPECT_EQ(raw->GetCapacity(), 5);
    EXPECT_EQ(raw->GetLeadingWord(), 0xFFFF7FFFu);
    EXPECT_EQ(raw->GetGuard(), CRLEImageData::GuardWord);
    // A word holds two 16-bit coordinates, that is one run or one terminator. The leading
    // terminator sits just before the lines and the guard just past the capacity, hence indexes -1
    // and 5.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(raw->GetLines());
    EXPECT_EQ(words[-1], 0xFFFF7FFFu);
    EXPECT_EQ(words[5], CRLEImageData::GuardWord);

    CRLEImage image(raw);
    EXPECT_EQ(raw->RefCount(), 1);
    const std::vector<CLine> lines = { LineOf({ 1, 3 }), LineOf({}) };
    // The lines need 3 words, and the last argument adds 2 spare ones, which gives the capacity of
    // 5 checked on the clone. The handle now refers to another block, so raw must not be used from
    // here on.
    image = ImageOf(lines, 4, 2);
    CRLEImage copy(CRLEImageData::Clone(image.GetData()));
    EXPECT_EQ(copy.GetData()->RefCount(), 1);
    EXPECT_EQ(copy.GetData()->GetCapacity(), 5);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(LinesOf(copy), lines);
    // One word for the run and one terminator for each of the two lines; the spare words do not
    // count.
    EXPECT_EQ(copy.GetUsedWordCount(), 3);
    EXPECT_EQ(CRLEImage::GetUsedWordCount(copy), 3);
    EXPECT_TRUE(copy.IsValid());
}

TEST(RLEImage, EmptyHandle)
{
    // An empty handle counts as valid with no words used, but every accessor that needs the block
    // raises an internal error.
    const CRLEImage empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetUsedWordCount(), 0);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_INTERNAL_ERROR(empty.GetHeight(), "object", 344);
    EXPECT_INTERNAL_ERROR(empty.GetWidth(), "object", 344);
    EXPECT_INTERNAL_ERROR(empty.GetLines(), "object", 344);
    EXPECT_INTERNAL_ERROR(empty.GetData(), "object", 344);
}

TEST(RLEImage, Validity)
{
    const std::vector<CLine> lines = { LineOf({ 0, 2, 5, 8 }), LineOf({}), LineOf({ 9, 10 }) };
    // The same lines must be valid both when they fill the block exactly and when spare words
    // follow them.
    EXPECT_TRUE(ImageOf(lines, 10).IsValid());
    EXPECT_TRUE(ImageOf(lines, 10, 3).IsValid());

    struct CCase {
        const char* what;
        CRLEImage image;
    };
    CRLEImage guard = ImageOf(lines, 10);
    // The guard is the word at index capacity, counted from the first line.
    reinterpret_cast<uint32_t*>(guard.GetLines())[guard.GetData()->GetCapacity()] = 0;
    CRLEImage leading = ImageOf(lines, 10);
    reinterpret_cast<uint32_t*>(leading.GetLines())[-1] = 0;
    CRLEImage overflow = ImageOf(lines, 10);
    overflow.GetData()->SetSize(10, 4);  // a fourth line would lie beyond the capacity
    CRLEImage zeroWidth = ImageOf(lines, 10);
    zeroWidth.GetData()->SetSize(0, 3);
    CRLEImage wide = ImageOf(lines, 10);
    // 32767 is 0x7FFF, the low half of the terminator word 0xFFFF7FFF, and is refused as a width.
    wide.GetData()->SetSize(32767, 3);
    CRLEImage noLines = ImageOf({}, 10);
    // Each case breaks one rule of a valid image. Runs that touch, such as 5 to 8 and 8 to 10, are
    // refused because they should be one run. For the end beyond the width the written 10 equals
    // the old value; only the width drops to 9. Index 1 of the empty line is the second half of
    // its terminator.
    const CCase cases[] = {
        { "guard overwritten", guard },
        { "leading terminator overwritten", leading },
        { "line beyond the capacity", overflow },
        { "width 0", zeroWidth },
        { "width 32767", wide },
        { "height 0", noLines },
        { "run of zero length", ImageOf({ LineOf({ 3, 3 }) }, 10) },
        { "touching runs", ImageOf({ LineOf({ 5, 8, 8, 10 }) }, 10) },
        { "end beyond the width", Corrupted(lines, 9, 2, 1, 10) },
        { "negative start", Corrupted(lines, 10, 0, 0, -1) },
        { "decreasing runs", Corrupted(lines, 10, 0, 2, 1) },
        { "terminator without -1", Corrupted(lines, 10, 1, 1, 0) },
        { "unclosed run", ImageOf({ { 3, Image::RLE_END, -1, -1 } }, 10) },
    };
    for (const CCase& c : cases) {
        EXPECT_FALSE(c.image.IsValid()) << c.what;
    }
}

TEST(RLEImage, TransposeHandWorked)
{
    // Run ends are exclusive. Column 0 is set in row 0 only and gives 0 to 1, column 1 in rows 0
    // and 1 gives 0 to 2, column 2 in row 1 gives 1 to 2, and column 3 is empty but still gets a
    // line.
    const CRLEImage source = ImageOf({ LineOf({ 0, 2 }), LineOf({ 1, 3 }), LineOf({}) }, 4);
    CRLEImage result;
    CRLEImage::Transpose(source, result);
    EXPECT_EQ(result.GetWidth(), 3);
    EXPECT_EQ(result.GetHeight(), 4);
    const std::vector<CLine> expected = { LineOf({ 0, 1 }), LineOf({ 0, 2 }), LineOf({ 1, 2 }), LineOf({}) };
    EXPECT_EQ(LinesOf(result), expected);
    EXPECT_EQ(result.GetData()->RefCount(), 1);
}

TEST(RLEImage, TransposeAgreesWithBitsOnBothPathsAndTwiceGivesTheImageBack)
{
    crt_srand(7);
    // 255 keeps both arrays in the frame; from 256 the counts, from 257 also the cursors take the heap.
    const int widths[] = { 1, 2, 17, 255, 256, 257, 300, 611 };
    for (int width : widths) {
        for (int height : { 1, 3, 40 }) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const CPixels pixels = RandomPixels(width, height);
            const CRLEImage source = ImageOfPixels(pixels, width);
            CRLEImage transposed;
            CRLEImage::Transpose(source, transposed);
            ASSERT_EQ(transposed.GetWidth(), height);
            ASSERT_EQ(transposed.GetHeight(), width);
            EXPECT_TRUE(transposed.IsValid());
            // The room is exactly what the lines take.
            EXPECT_EQ(transposed.GetUsedWordCount(), transposed.GetData()->GetCapacity());
            EXPECT_EQ(PixelsOf(transposed), TransposedPixels(pixels, width));

            // The fill value -7 exposes a column that was never written: even a column without
            // runs must be set to 0. Adding 1 for the terminator gives the word count of the
            // matching transposed line.
            std::vector<int> counts(width + 1, -7);
            CountColumnRuns(source.GetLines(), counts.data(), width, height);
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(counts[x] + 1, RLELineWordCount(LinesOf(transposed)[x].data()));
            }

            CRLEImage back;
            CRLEImage::Transpose(transposed, back);
            // Compares run coordinates rather than pixels, so the runs must come back split
            // exactly as they were.
            EXPECT_EQ(LinesOf(back), LinesOf(source));
        }
    }
}

TEST(RLEImage, TransposeIntoItsOwnSource)
{
    CRLEImage image = ImageOf({ LineOf({ 0, 2 }), LineOf({ 1, 3 }), LineOf({}) }, 4);
    CRLEImage::Transpose(image, image);
    EXPECT_EQ(image.GetHeight(), 4);
    EXPECT_EQ(LinesOf(image)[1], LineOf({ 0, 2 }));
}

TEST(RLEImage, IntersectAndUniteAgreeWithBits)
{
    crt_srand(11);
    for (int trial = 0; trial < 60; ++trial) {
        const int width = 1 + crt_rand() % 300;
        const int height = 1 + crt_rand() % 30;
        const CPixels a = RandomPixels(width, height);
        const CPixels b = RandomPixels(width, height);
        CPixels both = a;
        CPixels either = a;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                both[y][x] = a[y][x] & b[y][x];
                either[y][x] = a[y][x] | b[y][x];
            }
        }
        // The result is used for both operations: the first writes into an empty handle, the
        // second replaces an image already there. The final count of 1 shows that nothing else
        // holds the block.
        CRLEImage result;
        IntersectRLEImages(result, ImageOfPixels(a, width), ImageOfPixels(b, width));
        EXPECT_TRUE(result.IsValid());
        EXPECT_EQ(PixelsOf(result), both);
        UniteRLEImages(result, ImageOfPixels(a, width), ImageOfPixels(b, width));
        EXPECT_TRUE(result.IsValid());
        EXPECT_EQ(PixelsOf(result), either);
        EXPECT_EQ(result.GetData()->RefCount(), 1);
    }
}

TEST(RLEImage, CombineImagesOfDifferentSizes)
{
    // The longer image's lines go on against empty lines; the result takes the larger sides.
    const CRLEImage tall = ImageOf({ LineOf({ 0, 2 }), LineOf({ 1, 3 }), LineOf({ 2, 4 }) }, 4);
    // Wider but shorter than the other image, so the result's width and height come from different
    // operands.
    const CRLEImage wide = ImageOf({ LineOf({ 3, 9 }) }, 10);
    CRLEImage result;
    CombineRLEImages(result, tall, wide, RLELineUnion);
    EXPECT_EQ(result.GetWidth(), 10);
    EXPECT_EQ(result.GetHeight(), 3);
    // In row 0 the runs 0 to 2 and 3 to 9 stay apart, because column 2 is set in neither image.
    const std::vector<CLine> united = { LineOf({ 0, 2, 3, 9 }), LineOf({ 1, 3 }), LineOf({ 2, 4 }) };
    EXPECT_EQ(LinesOf(result), united);
    // The operands are swapped so that the shorter image comes first. Row 0 has no common column,
    // and rows 1 and 2 meet only empty lines, yet the result keeps all three lines.
    CombineRLEImages(result, wide, tall, RLELineIntersection);
    const std::vector<CLine> intersected = { LineOf({}), LineOf({}), LineOf({}) };
    EXPECT_EQ(LinesOf(result), intersected);
    // An empty handle is accepted here and acts as an image without lines, so the union takes both
    // content and size from the other operand.
    CombineRLEImages(result, CRLEImage(), tall, RLELineUnion);
    EXPECT_EQ(LinesOf(result), LinesOf(tall));
    EXPECT_EQ(result.GetWidth(), 4);
}

TEST(RLEImage, CombineFailures)
{
    const CRLEImage empty;
    const CRLEImage image = ImageOf({ LineOf({ 0, 2 }), LineOf({}) }, 4);
    // The result starts out holding an image, so the check below shows that combining two empty
    // handles clears it.
    CRLEImage result = image;
    CombineSameSizeRLEImages(result, empty, empty, RLELineUnion);
    EXPECT_TRUE(result.IsEmpty());

    // Each of these differs from the image in one side only, so the width check and the height
    // check are reached separately.
    CRLEImage narrow = ImageOf({ LineOf({ 0, 2 }), LineOf({}) }, 3);
    CRLEImage short1 = ImageOf({ LineOf({ 0, 2 }) }, 4);
    // The three conditions have their own errors: one operand empty, widths unequal, heights
    // unequal.
    EXPECT_INTERNAL_ERROR(IntersectRLEImages(result, empty, image), "rleimage", 1465);
    EXPECT_INTERNAL_ERROR(UniteRLEImages(result, image, empty), "rleimage", 1465);
    EXPECT_INTERNAL_ERROR(UniteRLEImages(result, image, narrow), "rleimage", 1466);
    EXPECT_INTERNAL_ERROR(IntersectRLEImages(result, image, short1), "rleimage", 1467);
    // This handle is not empty and its sizes agree with themselves, so it passes those three
    // checks and is refused later for having no lines.
    const CRLEImage noLines = ImageOf({}, 5);
    EXPECT_INTERNAL_ERROR(UniteRLEImages(result, noLines, noLines), "rleimage", 1420);
}
