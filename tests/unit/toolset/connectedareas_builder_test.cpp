// Connected areas against an 8-connected flood fill: the tree of areas, the labelled runs, the region split,
// both builder modes and pooled areas; and the bitonal image transfer to and from data blocks.
#include <map>
#include <gtest/gtest.h>
#include "connectedareabuilder.h"
#include "oracles/connectedareas_reference.h"
#include "toolset/objectmodel.h"
#include "bitonal/removegarbageconnectedarea.h"
#include "support/testsupport.h"
#include "toolset/bwimagehelper.h"

using namespace TestSupport;
using AreaReference::CComponent;

namespace {

// Pixels as (x, y) pairs. Sorting whole lists therefore compares x before y, which is harmless as
// long as both sides of a comparison are sorted the same way.
typedef std::vector<std::pair<int, int>> CPixelList;

// The counters are copied from the area itself, while Pixels is gathered independently from the
// labelled runs, so the two can be checked against each other. AreasOf fills the struct by
// position, so the order of the members matters.
struct CFoundArea {
    LObj::CRect Rect;
    int PixelCount = 0;
    int RunCount = 0;
    int VerticalOverlap = 0;
    CPixelList Pixels;
};

// The areas of a tree with the pixels the labelled runs give each, in tree order.
std::vector<CFoundArea> AreasOf(LObj::CTreeBase& tree, const CConnectedAreaRun* records, int recordCount, int height)
{
    std::map<const CConnectedArea*, CPixelList> pixels;
    int row = 0;
    for (int i = 0; i < recordCount; ++i) {
        // The records carry no row number: each line ends with a terminator, and counting these
        // gives y. Blank lines have a terminator too, so the final count must equal the height.
        if (records[i].IsTerminator()) {
            ++row;
            continue;
        }
        for (int x = records[i].Start(); x < records[i].End(); ++x) {
            pixels[records[i].Area].push_back({ x, row });
        }
    }
    EXPECT_EQ(row, height);
    std::vector<CFoundArea> found;
    for (auto* area = static_cast<CConnectedArea*>(tree.GetFirst()); area != nullptr; area = area->GetNext()) {
        // An area that was merged away must no longer be in the tree. This holds only if merges
        // were resolved before the call.
        EXPECT_EQ(area->MergedInto, nullptr);
        found.push_back({ area->Rect, area->PixelCount, area->RunCount, area->VerticalOverlap, pixels[area] });
        // Each list is removed once its area has been met in the tree. Whatever remains belongs to
        // runs that still point at an area outside the tree.
        pixels.erase(area);
    }
    EXPECT_TRUE(pixels.empty()) << "runs labelled with areas outside the tree";
    return found;
}

::testing::AssertionResult SameAreas(std::vector<CFoundArea> found, const std::vector<CComponent>& expected)
{
    if (found.size() != expected.size()) {
        return ::testing::AssertionFailure() << found.size() << " areas, expected " << expected.size();
    }
    // The comparison below goes by index, so the areas are put in the order of their first pixel,
    // row before column: an area starting at (4, 0) comes before one starting at (0, 1).
    std::sort(found.begin(), found.end(), [](const CFoundArea& a, const CFoundArea& b) {
        return a.Pixels.empty() || (!b.Pixels.empty()
            && std::make_pair(a.Pixels[0].second, a.Pixels[0].first) < std::make_pair(b.Pixels[0].second, b.Pixels[0].first));
    });
    for (size_t i = 0; i < found.size(); ++i) {
        const CFoundArea& a = found[i];
        const CComponent& c = expected[i];
        // The pixel lists prove the labels, and the other fields prove the counters that the
        // builder keeps while it joins areas. A merge that forgot to add one counter would fail
        // here even with correct labels.
        if (a.Pixels != c.Pixels || a.Rect != c.Rect || a.PixelCount != c.PixelCount || a.RunCount != c.RunCount
            || a.VerticalOverlap != c.VerticalOverlap) {
            return ::testing::AssertionFailure()
                << "area " << i << ": rect (" << a.Rect.left << "," << a.Rect.top << "," << a.Rect.right << ","
                << a.Rect.bottom << ") pixels " << a.PixelCount << "/" << a.Pixels.size() << " runs " << a.RunCount
                << " overlap " << a.VerticalOverlap << "; expected (" << c.Rect.left << "," << c.Rect.top << ","
                << c.Rect.right << "," << c.Rect.bottom << ") pixels " << c.PixelCount << " runs " << c.RunCount
                << " overlap " << c.VerticalOverlap;
        }
    }
    return ::testing::AssertionSuccess();
}

// The caller supplies the tree and so decides how long the areas live; what is returned are
// copies. The buffer must hold one record for each word of the image, terminators included.
std::vector<CFoundArea> BuildAreas(const Image::IImage* image, LObj::CTreeBase& tree)
{
    LObj::CArray<CConnectedAreaRun> buffer;
    Image::BuildConnectedAreas(image, tree, buffer);
    EXPECT_EQ(buffer.Size(), Image::CountRLEImageWords(image));
    return AreasOf(tree, buffer.GetPtr(), buffer.Size(), image->GetImageInfo()->GetHeight());
}

// Each region's pixels, as lists in raster order, sorted by their first pixel.
std::vector<CPixelList> RegionPixels(const LObj::CArray<LObj::CPtr<Image::IRegion>>& regions)
{
    std::vector<CPixelList> lists;
    for (const auto& region : regions) {
        CPixelList list;
        const LObj::CRect rect = region->GetBoundingRect();
        for (int y = rect.top; y < rect.bottom; ++y) {
            // A line is a sequence of start and end pairs, the end exclusive, closed by RLE_END.
            // GetLine takes the row of the page, not one counted from the top of the region.
            for (const int16_t* run = region->GetLine(y); run[0] != Image::RLE_END; run += 2) {
                for (int x = run[0]; x < run[1]; ++x) {
                    list.push_back({ x, y });
                }
            }
        }
        lists.push_back(list);
    }
    std::sort(lists.begin(), lists.end());
    return lists;
}

std::vector<CPixelList> ComponentPixels(const std::vector<CComponent>& components)
{
    std::vector<CPixelList> lists;
    for (const CComponent& c : components) {
        lists.push_back(c.Pixels);
    }
    std::sort(lists.begin(), lists.end());
    return lists;
}

struct CRandomCase {
    int Width, Height, Percent;
    unsigned Seed;
};

// The first three are a single pixel, a single column and a single row. The densities from 3 to 80
// percent range from scattered dots to large areas that merge often.
const CRandomCase RandomCases[] = {
    { 1, 1, 50, 1 }, { 1, 40, 50, 2 }, { 40, 1, 50, 3 }, { 37, 23, 3, 4 }, { 37, 23, 15, 5 }, { 64, 64, 35, 6 },
    { 64, 64, 50, 7 }, { 200, 50, 45, 8 }, { 300, 120, 30, 9 }, { 300, 120, 60, 10 }, { 97, 203, 80, 11 },
};

} // namespace

TEST(ConnectedAreas, AgreeWithFloodFillOnRandomImages)
{
    for (const CRandomCase& c : RandomCases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " at " << c.Percent << "% seed " << c.Seed);
        const CPixels pixels = AreaReference::RandomPixels(c.Width, c.Height, c.Percent, c.Seed);
        const std::vector<CComponent> expected = AreaReference::FloodFill(pixels);
        // A lazy source too: its rows come strip by strip while the areas are built.
        for (const auto& image : { ImageFromPixels(pixels), MakeLazyCopy(ImageFromPixels(pixels).Ptr(), 7) }) {
            // A new tree for each source, as the areas of the first image would otherwise be
            // counted with those of the second.
            LObj::CTreeBase tree;
            EXPECT_TRUE(SameAreas(BuildAreas(image.Ptr(), tree), expected));
            LObj::CArray<LObj::CPtr<Image::IRegion>> regions;
            Image::SplitIntoConnectedAreaRegions(image.Ptr(), regions);
            // Regions carry no counters, so only their pixels are compared. Both functions sort
            // the lists, which makes the order in which regions are returned irrelevant.
            EXPECT_EQ(RegionPixels(regions), ComponentPixels(expected));
        }
    }
}

TEST(ConnectedAreas, HandWorkedShapes)
{
    struct CCase {
        const char* Name;
        CArt Art;
        int Areas;
    };
    // In the diagonal case the runs [0,2) and [2,4) meet at a corner, and that is enough to
    // connect them. In the gap case [0,2) and [3,5) leave column 2 free, so two areas remain.
    const CCase cases[] = {
        { "diagonal touch", { "##..", "..##" }, 1 },
        { "one-pixel gap", { "##...", "...##" }, 2 },
        { "U shape", { "#...#", "#####" }, 1 },
        { "single pixel", { "....", "..#.", "...." }, 1 },
        { "all white", { "....", "....", "...." }, 0 },
        { "all black", { "###", "###" }, 1 },
        { "nested ring and dot", { "#####", "#...#", "#.#.#", "#...#", "#####" }, 2 },
        { "staircase merge", { "#.#.#.#", "#.#.#.#", "#######" }, 1 },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const LObj::CPtr<Image::IImage> image = MakeBWImage(c.Art);
        const std::vector<CComponent> expected = AreaReference::FloodFill(PixelsFromArt(c.Art));
        // The written count checks the flood fill itself, so that a mistake shared by reference
        // and builder would not pass unnoticed on these shapes.
        ASSERT_EQ(static_cast<int>(expected.size()), c.Areas);
        LObj::CTreeBase tree;
        EXPECT_TRUE(SameAreas(BuildAreas(image.Ptr(), tree), expected));
    }

    // The U: the right arm's area joins the left arm's.
    LObj::CTreeBase tree;
    const std::vector<CFoundArea> u = BuildAreas(MakeBWImage({ "#...#", "#####" }).Ptr(), tree);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].Rect, LObj::CRect(0, 0, 5, 2));
    EXPECT_EQ(u[0].RunCount, 3);
    EXPECT_EQ(u[0].PixelCount, 7);
    // Each arm shares one column with the bar below it, 1 + 1 = 2. The merged area has to add up
    // the overlaps of both arms, just as it adds 1 + 1 + 5 = 7 pixels.
    EXPECT_EQ(u[0].VerticalOverlap, 2);
}

TEST(ConnectedAreas, SinglePixelGivesOneAreaAndOneRegionLine)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "......", "......", "....#.", "......" });
    LObj::CTreeBase tree;
    const std::vector<CFoundArea> areas = BuildAreas(image.Ptr(), tree);
    ASSERT_EQ(areas.size(), 1u);
    // Right and bottom are exclusive, so the pixel at (4, 2) gives a rectangle of width and height
    // 1. With no run above or below it the overlap stays 0.
    EXPECT_EQ(areas[0].Rect, LObj::CRect(4, 2, 5, 3));
    EXPECT_EQ(areas[0].RunCount, 1);
    EXPECT_EQ(areas[0].PixelCount, 1);
    EXPECT_EQ(areas[0].VerticalOverlap, 0);
    LObj::CArray<LObj::CPtr<Image::IRegion>> regions;
    Image::SplitIntoConnectedAreaRegions(image.Ptr(), regions);
    ASSERT_EQ(regions.Size(), 1);
    EXPECT_EQ(regions[0]->GetBoundingRect(), LObj::CRect(4, 2, 5, 3));
    EXPECT_EQ(LineText(regions[0]->GetLine(2)), "[4,5)");
}

TEST(ConnectedAreas, WhiteAndEmptyImages)
{
    struct CCase {
        int Width, Height;
    };
    for (const CCase c : { CCase{ 7, 5 }, CCase{ 0, 0 }, CCase{ 9, 0 }, CCase{ 0, 4 } }) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        const LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(c.Width, c.Height, 300);
        LObj::CTreeBase tree;
        LObj::CArray<CConnectedAreaRun> buffer;
        Image::BuildConnectedAreas(image.Ptr(), tree, buffer);
        EXPECT_TRUE(tree.IsEmpty());
        // A line without black is one terminator and nothing else, so the buffer has as many
        // records as the image has rows: 5 for 7 x 5, none for 9 x 0, but 4 for 0 x 4.
        ASSERT_EQ(buffer.Size(), c.Height);
        for (const CConnectedAreaRun& record : buffer) {
            EXPECT_TRUE(record.IsTerminator());
            // The terminator is the pair RLE_END, -1 read as one 32-bit word: 0x7FFF in the low
            // half and 0xFFFF in the high half.
            EXPECT_EQ(record.Run, 0xFFFF7FFFu);
        }
        LObj::CArray<LObj::CPtr<Image::IRegion>> regions;
        // The array starts with a region in it, so the split must empty its output even when it
        // finds nothing to add.
        regions.Add(MakeRectRegion(LObj::CRect(0, 0, 1, 1)));
        Image::SplitIntoConnectedAreaRegions(image.Ptr(), regions);
        EXPECT_EQ(regions.Size(), 0);
    }
}

TEST(ConnectedAreas, LabelledRunsCarryTheLineWords)
{
    const CPixels pixels = AreaReference::RandomPixels(50, 30, 40, 21);
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(pixels);
    LObj::CTreeBase tree;
    LObj::CArray<CConnectedAreaRun> buffer;
    Image::BuildConnectedAreas(image.Ptr(), tree, buffer);
    const LObj::CPtr<Image::IRLEImageReader> reader = Image::GetRLEReader(image.Ptr());
    int position = 0;
    for (int y = 0; y < pixels.Height; ++y) {
        const int16_t* line = reader->GetLine(y);
        // One word is two 16-bit values, hence the step of 2 * w. The position runs on across the
        // lines without a reset, because the buffer holds all lines one after another.
        for (int w = 0; w < LineWords(line); ++w, ++position) {
            ASSERT_LT(position, buffer.Size());
            EXPECT_EQ(buffer[position].Run, CConnectedAreaRun::ReadWord(line + 2 * w));
        }
        reader->ReleaseLine(y);
    }
    EXPECT_EQ(position, buffer.Size());
}

TEST(ConnectedAreaBuilder, AreaCountFollowsMergesInBothModes)
{
    const int16_t arms[] = { 0, 1, 4, 5, Image::RLE_END, -1 };
    const int16_t bar[] = { 0, 5, Image::RLE_END, -1 };
    for (const bool withBuffer : { false, true }) {
        SCOPED_TRACE(withBuffer ? "buffer" : "two lines");
        LObj::CTreeBase tree;
        // The two lines need five records: the arms at 0 and 1, their terminator at 2, the bar at
        // 3 and its terminator at 4.
        CConnectedAreaRun records[8];
        CConnectedAreaBuilder<CConnectedArea> builder(tree, 5, withBuffer ? records : nullptr);
        // AddLine returns the address just past the terminator, so lines stored one after another
        // can be fed in a chain: two runs and the terminator take 6 values, one run takes 4.
        EXPECT_EQ(builder.AddLine(arms), arms + 6);
        EXPECT_EQ(builder.GetAreaCount(), 2);
        EXPECT_EQ(builder.AddLine(bar), bar + 4);
        EXPECT_EQ(builder.GetAreaCount(), 1);
        EXPECT_EQ(builder.GetLineIndex(), 2);
        // With a buffer, records of earlier lines may still name an area that has since been
        // absorbed, so merged areas stay pending until they are resolved. The two-line mode
        // reports none.
        EXPECT_EQ(builder.HasMergedAreas(), withBuffer);
        if (withBuffer) {
            builder.ResolveMergedAreas();
            EXPECT_FALSE(builder.HasMergedAreas());
            // After resolving, the records of both arms and of the bar name the same area,
            // whichever of the two was absorbed.
            EXPECT_EQ(records[0].Area, records[1].Area);
            EXPECT_EQ(records[0].Area, records[3].Area);
        }
        auto* area = static_cast<CConnectedArea*>(tree.GetFirst());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetNext(), nullptr);
        EXPECT_EQ(area->PixelCount, 7);
        EXPECT_EQ(area->VerticalOverlap, 2);
    }
}

// The pooled areas of garbage removal, in both modes, give what the plain areas give, and every block goes back.
TEST(ConnectedAreaBuilder, PooledAreasAgreeAndReturnToTheirPool)
{
    // The pool is held by a user for the whole test, and RemoveUser at the end must match this
    // call. Meanwhile the live count has to return to zero after each block.
    Image::RemoveGarbageAreaPool.AddUser();
    for (const CRandomCase& c : RandomCases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed);
        const CPixels pixels = AreaReference::RandomPixels(c.Width, c.Height, c.Percent, c.Seed);
        const std::vector<CComponent> expected = AreaReference::FloodFill(pixels);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(pixels);
        const LObj::CPtr<Image::IRLEImageReader> reader = Image::GetRLEReader(image.Ptr());
        {
            LObj::CTreeBase tree;
            // The builder gets only a bare pointer to the records, so the room must be counted
            // beforehand; one word too few would make it write past the end.
            std::vector<CConnectedAreaRun> records(Image::CountRLEImageWords(image.Ptr()));
            CConnectedAreaBuilder<Image::CRemoveGarbageConnectedArea> builder(tree, c.Width, records.data());
            for (int y = 0; y < c.Height; ++y) {
                builder.AddLine(reader->GetLine(y));
                reader->ReleaseLine(y);
            }
            builder.ResolveMergedAreas();
            EXPECT_EQ(builder.GetAreaCount(), static_cast<int>(expected.size()));
            EXPECT_TRUE(SameAreas(AreasOf(tree, records.data(), static_cast<int>(records.size()), c.Height), expected));
        }
        // The tree of the block above has gone out of scope by now, so its destruction must have
        // returned every area. Without the inner braces the areas would still be alive here.
        EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);
        {
            // Two-line mode: an area is complete once a line passes without a run of it.
            LObj::CTreeBase tree;
            CConnectedAreaBuilder<Image::CRemoveGarbageConnectedArea> builder(tree, c.Width, nullptr);
            std::vector<int> sizes;
            // The loop runs one line beyond the image. That extra empty line completes the areas
            // that reach the last row, which would otherwise never be collected.
            for (int y = 0; y <= c.Height; ++y) {
                builder.AddLine(y < c.Height ? reader->GetLine(y) : RLE_EMPTY_LINE);
                if (y < c.Height) {
                    reader->ReleaseLine(y);
                }
                for (auto* area = static_cast<CConnectedArea*>(tree.GetFirst()); area != nullptr;) {
                    // The successor is read before the area may be deleted. Each pass starts again
                    // from the first area of the tree, so deleting one must also unlink it.
                    CConnectedArea* next = area->GetNext();
                    // Bottom is exclusive, so an area with a run on line y has bottom y + 1. One
                    // whose last run is on row 2 has bottom 3 and is found complete at y = 3,
                    // where 4 is expected.
                    if (area->Rect.bottom != y + 1) {
                        sizes.push_back(area->PixelCount);
                        delete area;
                    }
                    area = next;
                }
            }
            std::vector<int> expectedSizes;
            for (const CComponent& component : expected) {
                expectedSizes.push_back(component.PixelCount);
            }
            // Areas are collected in the order in which they end, the reference lists them in
            // another, so both lists of sizes are sorted first.
            std::sort(sizes.begin(), sizes.end());
            std::sort(expectedSizes.begin(), expectedSizes.end());
            EXPECT_EQ(sizes, expectedSizes);
            // The areas have been deleted by now, yet the count still equals their full number: it
            // falls on merges, not on deletion.
            EXPECT_EQ(builder.GetAreaCount(), static_cast<int>(expected.size()));
        }
        EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);
    }
    Image::RemoveGarbageAreaPool.RemoveUser();
}

TEST(BitonalData, RoundTripThroughADataBlock)
{
    for (const CRandomCase& c : RandomCases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " seed " << c.Seed);
        const CPixels pixels = AreaReference::RandomPixels(c.Width, c.Height, c.Percent, c.Seed);
        const LObj::CPtr<Image::IImage> image = MakeLazyCopy(ImageFromPixels(pixels).Ptr(), 5);
        CRLEImage data;
        Image::CopyRLEImageToData(data, image.Ptr());
        ASSERT_FALSE(data.IsEmpty());
        // The data object is the sole holder of its block, and the capacity checked below equals
        // the words used, so the block is cut to size and not grown in steps.
        EXPECT_EQ(data.GetData()->RefCount(), 1);
        EXPECT_EQ(data.GetWidth(), c.Width);
        EXPECT_EQ(data.GetHeight(), c.Height);
        EXPECT_EQ(data.GetUsedWordCount(), Image::CountRLEImageWords(image.Ptr()));
        EXPECT_EQ(data.GetData()->GetCapacity(), data.GetUsedWordCount());
        EXPECT_TRUE(data.IsValid());
        LObj::CPtr<Image::IImage> back;
        Image::CreateRLEImageFromData(back, data, 150);
        // Creating the image takes the block away from data, so the same data cannot serve for a
        // second image.
        EXPECT_TRUE(data.IsEmpty());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetImageInfo()->GetHorizontalResolution(), 150);
        EXPECT_EQ(back->GetImageInfo()->GetVerticalResolution(), 150);
        EXPECT_SAME_PIXELS(ReadPixels(back.Ptr()), pixels);
    }
}

TEST(BitonalData, WordCountAndEmptyImages)
{
    // Two runs and a terminator, then a lone terminator, then one run and a terminator.
    EXPECT_EQ(Image::CountRLEImageWords(MakeBWImage({ "#.#.", "....", "####" }).Ptr()), 3 + 1 + 2);
    // A block of an empty image fails the validity check, which wants at least one line of one pixel.
    for (const CSize size : { CSize(0, 0), CSize(6, 0), CSize(0, 3) }) {
        const LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(size.Width, size.Height, 0);
        // Counting accepts empty images and still finds one terminator per row. It is only the
        // copy into a data block that refuses them.
        EXPECT_EQ(Image::CountRLEImageWords(image.Ptr()), size.Height);
        CRLEImage data;
        EXPECT_INTERNAL_ERROR(Image::CopyRLEImageToData(data, image.Ptr()), "bwimagehelper", 168);
    }
}

TEST(BitonalData, BadInput)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 4, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 8, 4, 1);
    CRLEImage data;
    for (const auto& image : { gray, rgb }) {
        EXPECT_INTERNAL_ERROR(Image::CopyRLEImageToData(data, image.Ptr()), "bwimagehelper", 150);
        EXPECT_INTERNAL_ERROR(Image::CountRLEImageWords(image.Ptr()), "bwimagehelper", 238);
        LObj::CTreeBase tree;
        LObj::CArray<CConnectedAreaRun> buffer;
        // Building and splitting report from the same position as the count above, so both count
        // the words first and refuse a wrong kind of image there.
        EXPECT_INTERNAL_ERROR(Image::BuildConnectedAreas(image.Ptr(), tree, buffer), "bwimagehelper", 238);
        LObj::CArray<LObj::CPtr<Image::IRegion>> regions;
        EXPECT_INTERNAL_ERROR(Image::SplitIntoConnectedAreaRegions(image.Ptr(), regions), "bwimagehelper", 238);
    }
    EXPECT_TRUE(data.IsEmpty());
    LObj::CPtr<Image::IImage> result;
    // The failed copies left data empty, and it now serves as the bad input itself. The refusal
    // must also leave the result null.
    EXPECT_INTERNAL_ERROR(Image::CreateRLEImageFromData(result, data, 300), "bwimagehelper", 174);
    EXPECT_EQ(result, nullptr);
}
