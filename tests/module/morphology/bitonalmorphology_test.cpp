// The bitonal morphology through the loader: every operation and shape against a pixel morphology written here
// (outside white), the row examples, the fitting shortcut, gray and RGB given back, the checks and the archive.
#include <cstring>
#include <gtest/gtest.h>
#include "imorphologicalfilteringparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Runs the morphological filter on bitonal images and compares it with a slow morphology done
// pixel by pixel. Basic does one erosion or dilation, and Reference chains two of them for opening
// and closing and adds the filter's rule for images the element doesn't fit. The filter is given a
// size and the reference a radius, and the size is twice the radius. Parameters stay set from one
// run to the next, so a test has to replace a bad value before it checks the next one.
class BitonalMorphology : public CTransformerTest<Image::IMorphologicalFilteringParams> {
protected:
    BitonalMorphology() : CTransformerTest(L"Image.MorphologicalFilter", L"Image.MorphologicalFilteringParams") {}
    // The size is twice the radius, so 4 pairs with r = 2 in Reference and covers five pixels in a
    // row.
    void Set(int operation, int shape, int size)
    {
        params->SetOperation(operation);
        params->SetShape(shape);
        params->SetSize(size);
    }
};

// Black where every (erosion) or any (dilation) pixel under the element is black, outside the image white.
CPixels Basic(const CPixels& source, int shape, int r, bool erode)
{
    // Writing to a copy keeps the source unchanged while neighbours are still being read from it.
    CPixels out = source;
    // A pixel outside the image counts as white, so erosion also eats black that touches the
    // border, and dilation gains nothing from beyond it.
    auto black = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < source.Width && y < source.Height && source.At(x, y) == 1;
    };
    // Looks at the 2r + 1 pixels centred on (x, y) along the step (dx, dy); the step (1, 0)
    // follows a row and (0, 1) a column.
    auto segment = [&](int x, int y, int dx, int dy) {
        bool all = true;
        bool any = false;
        for (int i = -r; i <= r; ++i) {
            const bool b = black(x + i * dx, y + i * dy);
            all = all && b;
            any = any || b;
        }
        return erode ? all : any;
    };
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            bool value = false;
            if (shape == Image::SES_Horizontal) {
                value = segment(x, y, 1, 0);
            } else if (shape == Image::SES_Vertical) {
                value = segment(x, y, 0, 1);
            } else if (shape == Image::SES_Cross) {
                // The cross is its two arms: erosion needs both fully black, while dilation is
                // content with a black pixel in either.
                value = erode ? segment(x, y, 1, 0) && segment(x, y, 0, 1) : segment(x, y, 1, 0) || segment(x, y, 0, 1);
            } else {
                // The remaining shape is the full square of 2r + 1 by 2r + 1 pixels.
                bool all = true;
                bool any = false;
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        all = all && black(x + dx, y + dy);
                        any = any || black(x + dx, y + dy);
                    }
                }
                value = erode ? all : any;
            }
            out.At(x, y) = value ? 1 : 0;
        }
    }
    return out;
}

CPixels Reference(const CPixels& source, int operation, int shape, int r)
{
    // Adds to the pixel morphology the filter's shortcut for images too small for the element,
    // which affects only the operations that begin with an erosion.
    const bool erodesFirst = operation == Image::MO_Erosion || operation == Image::MO_Opening;
    // The two sides differ: a width of exactly 2r + 1 still fits, but a height of 2r + 1 does not.
    // For r = 1 a black 3x3 image would keep its centre under Basic with the square, yet the
    // result is white. A row segment ignores the height and a column segment ignores the width.
    if (erodesFirst && ((shape != Image::SES_Vertical && source.Width < 2 * r + 1)
                           || (shape != Image::SES_Horizontal && source.Height <= 2 * r + 1))) {
        return MakePixels(Image::C_BW, source.Width, source.Height, 0);
    }
    switch (operation) {
    case Image::MO_Erosion:
        return Basic(source, shape, r, true);
    case Image::MO_Dilation:
        return Basic(source, shape, r, false);
    case Image::MO_Opening:
        return Basic(Basic(source, shape, r, true), shape, r, false);
    default:
        // Closing dilates within the image's own bounds, so black at the border can be lost in the
        // erosion. A fully black row of five pixels with r = 1 and the row segment keeps only its
        // middle three.
        return Basic(Basic(source, shape, r, false), shape, r, true);
    }
}

} // namespace

TEST_F(BitonalMorphology, EveryOperationAndShapeEqualsThePixelMorphology)
{
    unsigned seed = 1;
    for (int r : { 1, 2, 5 }) {
        // Besides empty and one-pixel-wide images, the sizes sit on both sides of the fitting
        // limits. For r = 2 these are widths 4 and 5 and heights 5 and 6.
        const std::pair<int, int> sizes[] = { { 0, 5 }, { 5, 0 }, { 1, 7 }, { 7, 1 }, { 2 * r, 9 }, { 2 * r + 1, 9 },
            { 9, 2 * r + 1 }, { 9, 2 * r + 2 }, { 23, 17 } };
        for (const auto& size : sizes) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_BW, size.first, size.second, ++seed);
            const CPixels source = ReadPixels(image.Ptr());
            for (int operation = 0; operation < 4; ++operation) {
                for (int shape = 1; shape <= 4; ++shape) {
                    Set(operation, shape, 2 * r);
                    SCOPED_TRACE(testing::Message() << "r " << r << " size " << size.first << "x" << size.second
                                                    << " operation " << operation << " shape " << shape);
                    const LObj::CPtr<Image::IImage> result = Run(image.Ptr());
                    ASSERT_FALSE(result.IsNull());
                    // The filter must build a new image even where the pixels don't change, as
                    // with an empty one.
                    EXPECT_NE(result.Ptr(), image.Ptr());
                    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(source, operation, shape, r));
                }
            }
        }
    }
    // Whatever strips the source comes in.
    const LObj::CPtr<Image::IImage> page = MakeRandomImage(Image::C_BW, 61, 37, 5);
    for (int operation = 0; operation < 4; ++operation) {
        Set(operation, Image::SES_Cross, 4);
        EXPECT_SAME_PIXELS(ExpectStripInvariant(page.Ptr(), Runner()),
            Reference(ReadPixels(page.Ptr()), operation, Image::SES_Cross, 2));
    }
}

TEST_F(BitonalMorphology, RowExamplesAndTheHeightShortcut)
{
    Set(Image::MO_Erosion, Image::SES_Horizontal, 2);
    // Only the run of three is long enough for radius 1 and keeps its middle pixel; the runs of
    // two and one vanish.
    EXPECT_IMAGE_ART(Run(MakeBWImage({ "###..##...#" }).Ptr()).Ptr(), { ".#........." });
    Set(Image::MO_Dilation, Image::SES_Horizontal, 2);
    // In the first row the runs grow to columns 1-4 and 5-8, which touch and have to merge into
    // one. In the second the growth is cut off at both borders.
    EXPECT_IMAGE_ART(Run(MakeBWImage({ "..##..##............", "#..................#" }).Ptr()).Ptr(),
        { ".########...........", "##................##" });
    // Height exactly 2r + 1: white, even with a full-height column, for every shape but the row segment.
    const LObj::CPtr<Image::IImage> column = MakeBWImage({ "###", "###", "###" });
    for (int shape : { Image::SES_Vertical, Image::SES_Square, Image::SES_Cross }) {
        Set(Image::MO_Erosion, shape, 2);
        EXPECT_IMAGE_ART(Run(column.Ptr()).Ptr(), { "...", "...", "..." });
    }
    // The row segment has no height limit, and the width of 3 just fits, so each row keeps its
    // centre.
    Set(Image::MO_Erosion, Image::SES_Horizontal, 2);
    EXPECT_IMAGE_ART(Run(column.Ptr()).Ptr(), { ".#.", ".#.", ".#." });
    // A huge archived size: the radius is held at 32767, dilation fills each line that holds black.
    params->SetOperation(Image::MO_Dilation);
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const int32_t huge = 65536 * 2;
    // The size is the last four bytes of the archive, so overwriting them changes nothing else.
    std::memcpy(bytes.data() + bytes.size() - 4, &huge, 4);
    DeserializeBytes(params.Ptr(), bytes);
    EXPECT_EQ(params->GetSize(), huge);
    params->SetShape(Image::SES_Horizontal);
    // The radius is far larger than the row, so one black pixel fills all of it, while the row
    // segment never carries black into the second row.
    EXPECT_IMAGE_ART(Run(MakeBWImage({ "....#...", "........" }).Ptr()).Ptr(), { "########", "........" });
}

TEST_F(BitonalMorphology, SourceGivenBackChecksAndArchive)
{
    const LObj::CPtr<Image::IImage> page = MakeBWImage({ "#.#", "###" });
    EXPECT_EQ(Run(page.Ptr()).Ptr(), page.Ptr()); // fresh: no operation, size 0
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 5, 4, 1);
        const auto chain = MakeChain();
        LObj::CPtr<Image::IImage> result;
        // Null parameters are accepted here, though a bitonal image is refused with them below:
        // gray and RGB are given back before the parameters matter. The chain still gets one step.
        transformer->Transform(result, image.Ptr(), nullptr, chain.Ptr());
        EXPECT_EQ(result.Ptr(), image.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    }
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "morphologicalfiltrationtransformer", 16);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), nullptr, nullptr), "morphologicalfiltrationtransformer", 25);
    const auto other = Create<LObj::IObject>(L"Image.GrayMorphologyParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, page.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(params->SetOperation(Image::MO_Unset), "morphologicalfilteringparams", 24);
    // Zero, odd and negative sizes are refused, so a size that is set this way halves to a whole
    // radius of at least 1.
    for (int size : { 0, 1, 3, -2 }) {
        EXPECT_INTERNAL_ERROR(params->SetSize(size), "morphologicalfilteringparams", 33);
    }
    params->SetSize(2);
    params->SetOperation(7); // stored, refused when the engine reaches it
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "morphologicalfilter", 72);
    // The operation has to be valid again, or the run would fail on it before it reached the bad
    // shape.
    params->SetOperation(Image::MO_Dilation);
    params->SetShape(9);
    EXPECT_INTERNAL_ERROR(Run(page.Ptr()), "morphologicalfilter", 108);
    // The setter accepts shape 9 but storing does not, so such an object can't be written to an
    // archive.
    EXPECT_INTERNAL_ERROR(StoreObject(params.Ptr()), "morphologicalfilteringparams", 50);

    params->SetShape(Image::SES_Vertical);
    params->SetSize(14);
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetOperation(), Image::MO_Dilation);
    EXPECT_EQ(loaded->GetShape(), Image::SES_Vertical);
    EXPECT_EQ(loaded->GetSize(), 14);
    // Version, operation, shape, then the size: a bad operation or shape byte is refused.
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // One byte each for version, operation and shape, and four for the size; the offsets patched
    // below rely on this layout.
    ASSERT_EQ(bytes.size(), 7u);
    for (const std::pair<int, uint8_t>& patch : { std::make_pair(1, uint8_t(5)), std::make_pair(2, uint8_t(0)),
             std::make_pair(2, uint8_t(5)) }) {
        // Each patch starts from the good bytes, so only one field is wrong at a time.
        std::vector<uint8_t> bad = bytes;
        bad[static_cast<size_t>(patch.first)] = patch.second;
        EXPECT_CHECK_ERROR(DeserializeBytes(Create<LObj::IObject>(L"Image.MorphologicalFilteringParams").Ptr(), bad),
            L"ERR_BAD_ARCHIVE", L"memory");
    }
}
