// The simple fetchers' base and strip rule, the region-or-whole-image helper, and the region-replacing
// fetcher against a per-pixel reference.
#include <gtest/gtest.h>
#include <algorithm>
#include <gesso/test_hooks.h>
#include "support/fixedlineregion.h"
#include "support/testsupport.h"
#include "toolset/replaceregion.h"

using namespace TestSupport;

namespace {

// Exposes the base's fields.
class CProbe : public Image::CSimpleTransformationBase {
public:
    explicit CProbe(const Image::IImage* source) : CSimpleTransformationBase(source) {}
    int Width() const { return width; }
    int Height() const { return height; }
    const Image::IImage* Source() const { return source.Ptr(); }
    // The pointer is not const although the method is, which lets a test edit the copy held by the
    // probe.
    Image::IImageInfo* Info() const { return imageInfo.Ptr(); }
    // StripBegin and StripEnd depend on this value, so a test sets it before asking for strip
    // borders.
    void SetStrip(int rows) { rowsPerStrip = rows; }
};

// Pixel (x, y) from the replacement where the region art has '#', else from the source.
CPixels Reference(const CPixels& source, const CPixels& replacement, const CArt& regionArt)
{
    CPixels expected = source;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            // Rows below the last line of the art count as outside the region. Columns are not
            // checked, so each line of the art must be at least as wide as the source.
            if (y < static_cast<int>(regionArt.size()) && regionArt[y][x] == '#') {
                for (int c = 0; c < source.Channels(); ++c) {
                    expected.At(x, y, c) = replacement.At(x, y, c);
                }
            }
        }
    }
    return expected;
}

LObj::CPtr<Image::IImage> Replaced(const Image::IImage* source, const Image::IImage* replacement,
    const Image::IRegion* region)
{
    // Creating the image does not yet produce its rows: they are fetched when someone reads them,
    // as the fetch counts in the strip order test show. Errors in a region's runs therefore appear
    // on reading and not here.
    const LObj::CPtr<Image::IImageServices> services = Services();
    const LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
    // The fetcher's type has to match the image's colority, because the gray and the RGB images
    // are created from different fetcher interfaces. Whatever is not gray takes the RGB road.
    if (source->GetColority() == Image::C_Gray) {
        const LObj::CPtr<Image::IGrayImageFetcher> fetcher = new Image::CReplaceRegionGray(source, replacement, region);
        return services->CreateGrayImage(info.Ptr(), fetcher.Ptr());
    }
    const LObj::CPtr<Image::IRGBImageFetcher> fetcher = new Image::CReplaceRegionRGB(source, replacement, region);
    return services->CreateRGBImage(info.Ptr(), fetcher.Ptr());
}

} // namespace

TEST(FrameFetcherBase, KeepsTheSourceItsSizeAndAnOwnInfo)
{
    const LObj::CPtr<Image::IImage> source = MakeGrayImage(7, 3, std::vector<uint8_t>(21, 5));
    // The count is taken before the probe exists, so the test can show that the base holds exactly
    // one reference and gives it back when the block ends.
    const int references = source->RefCount();
    {
        const CProbe probe(source.Ptr());
        EXPECT_EQ(probe.Source(), source.Ptr());
        EXPECT_EQ(source->RefCount(), references + 1);
        EXPECT_EQ(probe.Width(), 7);
        EXPECT_EQ(probe.Height(), 3);
        const LObj::CPtr<Image::IImageInfo> sourceInfo = source->GetImageInfo();
        ASSERT_NE(probe.Info(), nullptr);
        // A different object with equal contents: the base must not share the source's info, or
        // the edit below would resize the source as well.
        EXPECT_NE(probe.Info(), sourceInfo.Ptr());
        EXPECT_EQ(probe.Info()->GetWidth(), 7);
        EXPECT_EQ(probe.Info()->GetHorizontalResolution(), sourceInfo->GetHorizontalResolution());
        // An editable copy: changing it leaves the source's info alone.
        Image::CreateImageInfoEditor()->SetSize(probe.Info(), 2, 2);
        EXPECT_EQ(probe.Info()->GetWidth(), 2);
        EXPECT_EQ(source->GetImageInfo()->GetWidth(), 7);
    }
    EXPECT_EQ(source->RefCount(), references);
    EXPECT_INTERNAL_ERROR(CProbe probe(nullptr), "simpletransformationbase", 25);
}

TEST(FrameFetcherBase, StripsHoldAbout260000BytesAndEndAtTheBottom)
{
    // The rule is 260000 / RowBytes rounded down, but at least 1. A row of 3000 bytes gives 86,
    // and one of 260001 bytes would give 0 and is raised to 1, since a strip without rows could
    // never make progress.
    const struct {
        int RowBytes;
        int Rows;
    } rules[] = { { 1, 260000 }, { 100, 2600 }, { 3000, 86 }, { 260000, 1 }, { 260001, 1 }, { 520000, 1 } };
    for (const auto& rule : rules) {
        EXPECT_EQ(Image::StripRows(rule.RowBytes), rule.Rows) << rule.RowBytes;
    }
    EXPECT_EQ(Image::GrayStripRows(260001), 1);
    // An RGB row takes three bytes per pixel, so 1000 pixels are the 3000 bytes of the table
    // above.
    EXPECT_EQ(Image::RGBStripRows(1000), 86);
    // A bitonal row of width w has at most (w + 1) / 2 runs and one closing pair, each of two
    // 16-bit numbers or 4 bytes. Width 1 needs 2 pairs or 8 bytes, and width 100 needs 51 pairs or
    // 204 bytes.
    EXPECT_EQ(Image::RLEStripRows(1), 260000 / 8);
    EXPECT_EQ(Image::RLEStripRows(100), 260000 / (4 * 51));

    // With 100 bytes in a row the strips are rows 0 to 2599 and 2600 to 4999. The second is
    // shorter than 2600 rows, so its end must be cut to the height, 5000 and not 5200.
    const LObj::CPtr<Image::IImage> tall = Services()->CreateWritableGrayImage(100, 5000, 300, 4);
    CProbe probe(tall.Ptr());
    probe.SetStrip(Image::GrayStripRows(100));
    EXPECT_EQ(probe.StripBegin(0), 0);
    EXPECT_EQ(probe.StripEnd(0), 2600);
    EXPECT_EQ(probe.StripBegin(2599), 0);
    EXPECT_EQ(probe.StripBegin(2600), 2600);
    EXPECT_EQ(probe.StripEnd(4999), 5000);
}

TEST(FrameFetcherBase, RegionOrWholeImage)
{
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(1, 1, 3, 2));
    const LObj::CPtr<Image::IRegion> same = Image::GetRegionOrWholeImage(region.Ptr(), LObj::CRect(0, 0, 9, 9));
    EXPECT_EQ(same.Ptr(), region.Ptr());
    // The two references are region and same: a given region is handed back itself and not copied,
    // and the rectangle is then not used.
    EXPECT_EQ(region->RefCount(), 2);
    const LObj::CPtr<Image::IRegion> whole = Image::GetRegionOrWholeImage(nullptr, LObj::CRect(0, 0, 9, 4));
    EXPECT_EQ(whole->GetBoundingRect(), LObj::CRect(0, 0, 9, 4));
    EXPECT_TRUE(whole->IsRectangle());
    LObj::CPtr<Image::IRegion> out;
    // In this form the rectangle is a pointer and may be null as long as a region is given;
    // without a region it supplies the result.
    Image::GetRegionOrWholeImage(out, region.Ptr(), nullptr);
    EXPECT_EQ(out.Ptr(), region.Ptr());
    const LObj::CRect rect(0, 0, 2, 2);
    Image::GetRegionOrWholeImage(out, nullptr, &rect);
    EXPECT_EQ(out->GetBoundingRect(), rect);
}

TEST(FrameReplaceRegion, InsideTheRegionFromTheReplacementOutsideFromTheSource)
{
    // Each entry wraps its art in an array of one, so art[0][0] is the single line, which is then
    // repeated for the three rows of the image.
    const CArt regionArts[][1] = {
        { { "........" } }, // empty lines copy the source
        { { "###....." } }, // a run from the first pixel
        { { ".....###" } }, // a run to the last pixel
        { { "########" } },
        { { ".#..##.#" } },
    };
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (const auto& art : regionArts) {
            const CArt regionArt = { art[0][0], art[0][0], art[0][0] };
            SCOPED_TRACE(std::to_string(colority) + " " + regionArt[0]);
            // The two images have the same size but different seeds. With equal contents, a
            // fetcher that mixed up source and replacement would go unnoticed.
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 8, 3, 11);
            const LObj::CPtr<Image::IImage> replacement = MakeRandomImage(colority, 8, 3, 12);
            const LObj::CPtr<Image::IRegion> region = MakeRegion(regionArt);
            const LObj::CPtr<Image::IImage> result = Replaced(source.Ptr(), replacement.Ptr(), region.Ptr());
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()),
                Reference(ReadPixels(source.Ptr()), ReadPixels(replacement.Ptr()), regionArt));
            // The fetcher borrows rows from both images while it writes, and has to release each
            // of them by the time the result has been read.
            EXPECT_EQ(Gesso::Test::GetHeldRowCount(source.Ptr()), 0);
            EXPECT_EQ(Gesso::Test::GetHeldRowCount(replacement.Ptr()), 0);
        }
    }
}

TEST(FrameReplaceRegion, RegionRowsDifferAndSomeLieAbove)
{
    const CArt regionArt = { "##....##", "...##...", "........", ".######." };
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_RGB, 8, 5, 3);
    const LObj::CPtr<Image::IImage> replacement = MakeRandomImage(Image::C_RGB, 8, 5, 4);
    // The art is placed one row down, so image row 0 lies above the region's bounding rectangle
    // and must still be copied from the source.
    const LObj::CPtr<Image::IRegion> region = MakeRegion(regionArt, LObj::CPoint(0, 1));
    // The reference knows no offset, so the same art is written out in image coordinates with an
    // empty line in front.
    const CArt placed = { "........", regionArt[0], regionArt[1], regionArt[2], regionArt[3] };
    EXPECT_SAME_PIXELS(ReadPixels(Replaced(source.Ptr(), replacement.Ptr(), region.Ptr()).Ptr()),
        Reference(ReadPixels(source.Ptr()), ReadPixels(replacement.Ptr()), placed));
}

TEST(FrameReplaceRegion, WritesTheStripOfTheRowAskedWhateverTheOrder)
{
    const int width = 100;
    const int height = 5000;
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, width, height, 5);
    const LObj::CPtr<Image::IImage> replacement = MakeRandomImage(Image::C_Gray, width, height, 6);
    // The region runs from row 2000 to 3999 and so crosses the border between the strips at row
    // 2600; both strips hold rows with and without replaced pixels.
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(10, 2000, 90, 4000));
    const LObj::CPtr<Image::IImage> result = Replaced(source.Ptr(), replacement.Ptr(), region.Ptr());

    LObj::CPtr<Image::IGrayImageReader> reader = Image::GetGrayReader(result.Ptr());
    // Row 2600 opens the second strip, so asking for it first produces rows 2600 to 4999, which is
    // 2400 rows, and leaves the first strip alone.
    reader->GetLine(2600);
    reader->ReleaseLine(2600);
    EXPECT_EQ(Gesso::Test::GetFetchStats(result.Ptr()).RowsProduced, height - 2600);
    reader->GetLine(0);
    reader->ReleaseLine(0);
    // Two calls cover the whole image: 2400 rows from the first and 2600 from the second. More
    // calls or rows would mean that strips overlap or are fetched twice.
    EXPECT_EQ(Gesso::Test::GetFetchStats(result.Ptr()).FetchCalls, 2);
    EXPECT_EQ(Gesso::Test::GetFetchStats(result.Ptr()).RowsProduced, height);
    reader.Release();

    CArt placed(height, std::string(width, '.'));
    for (int y = 2000; y < 4000; ++y) {
        std::fill(placed[y].begin() + 10, placed[y].begin() + 90, '#');
    }
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(ReadPixels(source.Ptr()), ReadPixels(replacement.Ptr()), placed));
}

TEST(FrameReplaceRegion, BadInput)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    const LObj::CPtr<Image::IImage> smaller = MakeRandomImage(Image::C_Gray, 6, 3, 2);
    const LObj::CPtr<Image::IRegion> inside = MakeRectRegion(LObj::CRect(0, 0, 6, 4));
    // The right side 7 is one past the width of 6, the smallest step outside the image.
    const LObj::CPtr<Image::IRegion> outside = MakeRectRegion(LObj::CRect(1, 1, 7, 2));
    EXPECT_INTERNAL_ERROR(Image::CReplaceRegionGray(source.Ptr(), source.Ptr(), outside.Ptr()), "replaceregion", 27);
    EXPECT_INTERNAL_ERROR(Image::CReplaceRegionGray(source.Ptr(), smaller.Ptr(), inside.Ptr()), "replaceregion", 28);
    EXPECT_INTERNAL_ERROR(Image::CReplaceRegionGray(nullptr, source.Ptr(), inside.Ptr()), "simpletransformationbase", 25);

    const LObj::CPtr<Image::IImage> target = Services()->CreateWritableGrayImage(6, 4, 300, 4);
    // Calling Fetch directly with a writer reaches row numbers that reading an image would not ask
    // for: -1 and 4 are the nearest invalid rows for a height of 4.
    const LObj::CPtr<Image::IGrayImageWriter> writer = Image::GetGrayWriter(target.Ptr());
    const LObj::CPtr<Image::IGrayImageFetcher> fetcher = new Image::CReplaceRegionGray(source.Ptr(), source.Ptr(), inside.Ptr());
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, writer.Ptr()), "replaceregion", 36);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(4, writer.Ptr()), "replaceregion", 36);

    // A run whose start is not below its end.
    const LObj::CPtr<Image::IRegion> malformed = new CFixedLineRegion(LObj::CRect(0, 0, 4, 4), { 3, 3, 32767, -1 });
    const LObj::CPtr<Image::IGrayImageFetcher> bad = new Image::CReplaceRegionGray(source.Ptr(), source.Ptr(), malformed.Ptr());
    // A line is a list of start and end pairs closed by 32767, -1, and here its first run is 3, 3.
    // The constructor has accepted the region, so the malformed run is reported only when its row
    // is fetched.
    EXPECT_INTERNAL_ERROR(bad->Fetch(0, writer.Ptr()), "replaceregion", 55);
    // Runs ending at 0 or before are skipped, a run from before 0 starts at 0, runs from the width on end the row.
    const LObj::CPtr<Image::IImage> other = MakeRandomImage(Image::C_Gray, 6, 4, 9);
    const struct {
        std::vector<int16_t> Line;
        const char* Replaced;
    } cases[] = { { { -5, -2, -1, 0, 6, 9, 32767, -1 }, "......" }, { { -2, 2, 32767, -1 }, "##...." },
        { { 4, 6, 32767, -1 }, "....##" } };
    for (const auto& c : cases) {
        // The bounding rectangle stays within the image even where the runs do not, so the
        // constructor's size check passes and the cutting of the runs is what gets tested.
        const LObj::CPtr<Image::IRegion> edges = new CFixedLineRegion(LObj::CRect(0, 0, 6, 4), c.Line);
        const CPixels actual = ReadPixels(Replaced(source.Ptr(), other.Ptr(), edges.Ptr()).Ptr());
        const CArt art(4, c.Replaced);
        EXPECT_SAME_PIXELS(actual, Reference(ReadPixels(source.Ptr()), ReadPixels(other.Ptr()), art));
    }
}
