// Image services, infos, metadata and the info editor.
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Asks for an editor at each call. The tests carry their state in the infos and images passed
// along, so successive edits need not go through the same editor object.
LObj::CPtr<Image::IImageInfoEditor> Editor() { return Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor"); }

TEST(ImageServices, WritableCopiesKeepPixelsAndInfoWhateverTheSource)
{
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 23, 9, 7);
        const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(source.Ptr(), 2);
        LObj::CPtr<Image::IImage> copy = Services()->CreateWritableCopy(lazy.Ptr(), 16);
        EXPECT_SAME_IMAGE(copy.Ptr(), source.Ptr());
        EXPECT_FALSE(copy->GetWriter().IsNull());
        // Nine rows at two per fetch make five calls, the last for a single row. A higher count
        // would mean that rows were fetched more than once.
        EXPECT_EQ(Gesso::Test::GetFetchStats(lazy.Ptr()).FetchCalls, 5); // read in full
        // CopyImageData into an image of the same size and colority.
        LObj::CPtr<Image::IImage> target = Services()->CreateWritableCopy(MakeRandomImage(colority, 23, 9, 8).Ptr(), 4);
        // The target was made from seed 8 and the source from seed 7, so equality afterwards comes
        // from the copy and not from equal starting pixels.
        Services()->CopyImageData(source.Ptr(), target.Ptr());
        EXPECT_SAME_IMAGE(target.Ptr(), source.Ptr());
    }
    LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 4, 1);
    // A different height and a different colority share error 408. The lazy target matches in both
    // and fails with 407, as it can't be written to.
    EXPECT_INTERNAL_ERROR(Services()->CopyImageData(gray.Ptr(), MakeRandomImage(Image::C_Gray, 4, 5, 1).Ptr()), "gesso", 408);
    EXPECT_INTERNAL_ERROR(Services()->CopyImageData(gray.Ptr(), MakeRandomImage(Image::C_RGB, 4, 4, 1).Ptr()), "gesso", 408);
    EXPECT_INTERNAL_ERROR(Services()->CopyImageData(gray.Ptr(), MakeLazyCopy(gray.Ptr()).Ptr()), "gesso", 407);
}

TEST(ImageServices, CopyImageRegionMovesRegionPixelsClippedToBothImages)
{
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 12, 8, 3);
        const LObj::CPtr<Image::IImage> before = MakeRandomImage(colority, 10, 9, 4);
        // The region covers x 7 to 12 and y 3 to 6. The source is 12 wide, so column 12 of the
        // region's last row has no source pixel and must be skipped.
        const LObj::CPtr<Image::IRegion> region = MakeRegion({"####..", "#..###", ".####.", "######"}, LObj::CPoint(7, 3));
        // Each offset meets other borders of the 10 by 9 target. (0, 0) cuts columns 10 and 11,
        // (-3, 2) fits entirely, and (2, -4) puts the first row at y -1 and leaves only source
        // column 7, which lands in column 9.
        for (const LObj::CPoint offset : {LObj::CPoint(0, 0), LObj::CPoint(-3, 2), LObj::CPoint(2, -4)}) {
            LObj::CPtr<Image::IImage> target = Services()->CreateWritableCopy(before.Ptr(), 4);
            Services()->CopyImageRegion(source.Ptr(), target.Ptr(), offset, region.Ptr());
            const CPixels from = ReadPixels(source.Ptr());
            // Starts from the target's pixels before the call, so the comparison also fails if a
            // pixel outside the region is changed.
            CPixels expected = ReadPixels(before.Ptr());
            for (int y = 0; y < from.Height; ++y) {
                const int16_t* line = region->GetLine(y);
                for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
                    for (int x = line[i]; x < line[i + 1]; ++x) {
                        const int tx = x + offset.x, ty = y + offset.y;
                        // The region starts at x 7, so only the upper bound of x needs a test
                        // against the source; the target needs both bounds, as the offsets can be
                        // negative.
                        if (x < from.Width && tx >= 0 && tx < expected.Width && ty >= 0 && ty < expected.Height) {
                            for (int c = 0; c < from.Channels(); ++c) {
                                expected.At(tx, ty, c) = from.At(x, y, c);
                            }
                        }
                    }
                }
            }
            EXPECT_SAME_PIXELS(ReadPixels(target.Ptr()), expected) << colority << " " << offset.x << "," << offset.y;
        }
    }
    LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 4, 1);
    LObj::CPtr<Image::IRegion> all = MakeRectRegion(LObj::CRect(0, 0, 4, 4));
    // The sizes agree in both calls: the first fails for its colority, the second because its
    // target is a lazy copy.
    EXPECT_INTERNAL_ERROR(Services()->CopyImageRegion(gray.Ptr(), MakeRandomImage(Image::C_BW, 4, 4, 1).Ptr(),
                              LObj::CPoint(), all.Ptr()), "gesso", 411);
    EXPECT_INTERNAL_ERROR(Services()->CopyImageRegion(gray.Ptr(), MakeLazyCopy(gray.Ptr()).Ptr(), LObj::CPoint(), all.Ptr()),
        "gesso", 410);
    // Within one image: the source is read as it was.
    LObj::CPtr<Image::IImage> self = MakeGrayImageFromArt({"#...", "....", "...."});
    // The mark at (0, 0) moves to (1, 1) and no further. A copy that read its own output row by
    // row would carry it on to (2, 2). The region's fourth row lies below the image and is
    // clipped.
    Services()->CopyImageRegion(self.Ptr(), self.Ptr(), LObj::CPoint(1, 1), all.Ptr());
    EXPECT_EQ(ArtFromPixels(ReadPixels(self.Ptr())), (CArt{"#...", ".#..", "...."}));
}

TEST(ImageServices, BackgroundIsTheCommonestBorderColour)
{
    const Image::CColor white = Image::CColor::White();
    // The ten border pixels are ':', gray 170, and outnumber the two dark pixels inside.
    EXPECT_EQ(Services()->EstimateBackgroundColor(MakeGrayImageFromArt({"::::", ":##:", "::::"}).Ptr(), 0, 0),
        Image::CColor::FromBGR(170, 170, 170));
    // A tie goes to the smaller packed value: red 9 packs as 0x09, blue 9 as 0x090000.
    LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, {9, 0, 0, 0, 0, 9});
    // Bytes go blue, green, red, so the image has one pixel of blue 9 and one of red 9. Red wins
    // the tie, as 9 is less than 0x090000.
    EXPECT_EQ(Services()->EstimateBackgroundColor(rgb.Ptr(), 1, 0), Image::CColor::FromBGR(0, 0, 9));
    // The ring is margin wide: inside pixels do not count.
    EXPECT_EQ(Services()->EstimateBackgroundColor(MakeGrayImageFromArt({"#####", "#...#", "#...#", "#####"}).Ptr(), 1, 0),
        Image::CColor::Black());
    EXPECT_EQ(Services()->EstimateBackgroundColor(MakeBWImage({"##.", "#.#", "###"}).Ptr(), 0, 0), Image::CColor::Black());
    EXPECT_EQ(Services()->EstimateBackgroundColor(MakeBWImage({"#..", "...", "..#"}).Ptr(), 0, 0), white);
    // An image of width 0 has no pixel to count, and white is the answer then.
    EXPECT_EQ(Services()->EstimateBackgroundColor(Services()->CreateWritableRGBImage(0, 4, 300, 4).Ptr(), 0, 0), white);
}

TEST(ImageServices, AdjustedSizes)
{
    // In mode 0 each side is scaled by new over old resolution: 100 * 300 / 150 = 200, and the
    // height of the second case is 80 * 150 / 100 = 120. Source resolutions of 0 and -5 leave the
    // size as it is. Mode 1 takes the size from the paper in millimetres: 210 / 25.4 * 300 =
    // 2480.3, giving 2480, and 297 gives 3508. Modes 2 and 7 keep the size; mode 2 differs by
    // reporting the requested 300 as the result resolution.
    struct CCase {
        int width, height, rx, ry, mode, r, vr;
        CSize paper;
        Image::CAdjustedSize expected; // stretch resolution, result resolution, width, height
    } cases[] = {
        {100, 80, 150, 150, 0, 300, 300, CSize(), {300, 300, 200, 160}},
        {101, 80, 200, 100, 0, 300, 150, CSize(), {300, 300, 152, 120}}, // 151.5 rounds away from zero
        {100, 80, 0, -5, 0, 300, 200, CSize(), {300, 300, 100, 80}},
        {100, 80, 150, 150, 1, 300, 300, CSize(210, 297), {300, 300, 2480, 3508}},
        {100, 80, 150, 150, 2, 300, 0, CSize(), {150, 300, 100, 80}},
        {100, 80, 150, 150, 7, 0, 0, CSize(), {150, 150, 100, 80}},
    };
    for (const CCase& c : cases) {
        // The calculation needs only an info, so no image is made.
        LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(c.width, c.height, c.rx, c.ry, nullptr, nullptr);
        Image::CAdjustedSize result;
        Services()->CalculateAdjustedSize(info.Ptr(), c.mode, c.r, c.vr, c.paper, result);
        EXPECT_EQ(result.StretchResolution, c.expected.StretchResolution) << c.mode;
        EXPECT_EQ(result.ResultResolution, c.expected.ResultResolution) << c.mode;
        EXPECT_EQ(result.Width, c.expected.Width) << c.mode;
        EXPECT_EQ(result.Height, c.expected.Height) << c.mode;
    }
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(10, 10, 300, 300, nullptr, nullptr);
    Image::CAdjustedSize result;
    // A requested resolution of 0 is an error in mode 0, while the mode 7 case above accepts it.
    EXPECT_INTERNAL_ERROR(Services()->CalculateAdjustedSize(info.Ptr(), 0, 0, 300, CSize(), result), "gesso", 414);
}

TEST(ImageServices, OrientationComesFromTheOrientationEntry)
{
    LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 3, 3, 1);
    EXPECT_EQ(Services()->GetOrientation(image.Ptr()), 0);
    // An integer entry gives its value, one too large for an int gives -1, and a string gives 0,
    // just like an image without the entry, even if its text is a number.
    struct CCase {
        LObj::CPtr<Image::IMetadataEntry> entry;
        int expected;
    } cases[] = {{MakeInt64Entry(6), 6}, {MakeInt64Entry(int64_t(1) << 40), -1}, {MakeStringEntry(L"6"), 0}};
    for (const CCase& c : cases) {
        // SetMetadataEntry returns a new image and leaves its argument unmarked, so each case
        // starts from an image without an orientation.
        EXPECT_EQ(Services()->GetOrientation(Editor()->SetMetadataEntry(image.Ptr(), L"orientation", c.entry.Ptr()).Ptr()),
            c.expected);
    }
    // The info of an image is frozen, so the orientation is set on an editable copy.
    LObj::CPtr<Image::IImageInfo> info = Editor()->CreateEditableCopy(image->GetImageInfo().Ptr(), false, false);
    Editor()->SetOrientation(info.Ptr(), 8);
    int64_t code = 0;
    ASSERT_NE(info->GetMetadata(), nullptr);
    EXPECT_TRUE(info->GetMetadata()->FindEntry(L"orientation")->GetInt64(code));
    EXPECT_EQ(code, 8);
    LObj::CPtr<Image::IImageInfo> other = Editor()->CreateEditableCopy(info.Ptr(), true, false);
    Editor()->SetOrientation(other.Ptr(), 0);
    // Orientation 0 removes the entry. It was the last one, and the info then has no metadata at
    // all rather than an empty set.
    EXPECT_EQ(other->GetMetadata(), nullptr);
    EXPECT_NE(info->GetMetadata()->FindEntry(L"orientation"), nullptr) << "copied on write";
    // Codes 0 and 8 are accepted above; 9 is the first beyond them.
    EXPECT_INTERNAL_ERROR(Editor()->SetOrientation(info.Ptr(), 9), "gesso", 151);
}

TEST(ImageInfoEditor, CopiesAreIndependentAndImageInfosFrozen)
{
    LObj::CPtr<LObj::IObject> attached = Create<LObj::IObject>(L"Image.Region");
    // The metadata for the info is obtained by marking a throwaway image. The value 2^35 needs
    // more than 32 bits, so a truncated copy would be noticed.
    LObj::CPtr<Image::IImage> marked = Editor()->SetMetadataEntry(MakeRandomImage(Image::C_RGB, 5, 4, 2).Ptr(), L"isPhoto",
        MakeInt64Entry(int64_t(1) << 35).Ptr());
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(5, 4, 200, 100, marked->GetImageInfo()->GetMetadata(),
        attached.Ptr());
    LObj::CPtr<Image::IImageInfo> copy = Editor()->CreateEditableCopy(info.Ptr(), false, false);
    Editor()->SetSize(copy.Ptr(), 7, 9);
    // Replaces the 7 set just before and must leave the height of 9 alone.
    Editor()->SetWidth(copy.Ptr(), 8);
    Editor()->SetHorizontalResolution(copy.Ptr(), 600);
    Editor()->SetVerticalResolution(copy.Ptr(), 0);
    EXPECT_EQ(copy->GetWidth(), 8);
    EXPECT_EQ(copy->GetHeight(), 9);
    EXPECT_EQ(copy->GetHorizontalResolution(), 600);
    EXPECT_EQ(copy->GetVerticalResolution(), 0);
    EXPECT_EQ(info->GetWidth(), 5);
    EXPECT_EQ(info->GetHorizontalResolution(), 200);
    // The attached object is shared between info and copy, not cloned: both hold the same pointer.
    EXPECT_EQ(copy->GetAttachedObject().Ptr(), attached.Ptr());
    int64_t photo = 0;
    EXPECT_TRUE(copy->GetMetadata()->FindEntry(L"isPhoto")->GetInt64(photo));
    EXPECT_EQ(photo, int64_t(1) << 35);
    // An image keeps a frozen snapshot of the info it was made from.
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableGrayImage(copy.Ptr(), 4);
    // The copy remains editable after an image was made from it, and the image still reports a
    // width of 8.
    Editor()->SetSize(copy.Ptr(), 1, 1);
    EXPECT_EQ(image->GetImageInfo()->GetWidth(), 8);
    // Three separate errors: editing an image's frozen info, a negative height, and a null source.
    EXPECT_INTERNAL_ERROR(Editor()->SetSize(image->GetImageInfo().Ptr(), 2, 2), "gesso", 122);
    EXPECT_INTERNAL_ERROR(Editor()->SetHeight(copy.Ptr(), -1), "gesso", 120);
    EXPECT_INTERNAL_ERROR(Editor()->CreateEditableCopy(nullptr, false, false), "gesso", 150);
}

TEST(ImageInfoEditor, MarkedImagesAreViewsOverTheSamePixels)
{
    LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 6, 5, 3);
    // The entry has no value; its presence under the key is the mark, so FindEntry must return it
    // and not treat it as absent.
    LObj::CPtr<Image::IImage> marked = Editor()->SetMetadataEntry(source.Ptr(), L"wasSigmaFilterApplied",
        Create<Image::IMetadataEntry>(L"Image.MetadataEntry").Ptr());
    EXPECT_EQ(source->GetImageInfo()->GetMetadata(), nullptr) << "the source stays unmarked";
    const Image::IMetadataEntry* mark = marked->GetImageInfo()->GetMetadata()->FindEntry(L"wasSigmaFilterApplied");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsEmpty());
    // Keys are case-sensitive.
    EXPECT_EQ(marked->GetImageInfo()->GetMetadata()->FindEntry(L"wassigmafilterapplied"), nullptr);
    // Writing through the view changes the source's pixels.
    LObj::CPtr<LObj::IObject> writer = marked->GetWriter();
    // The cast gives a plain pointer into the object that writer holds, so writer has to outlive
    // the write. It changes row 2, column 3, which is read back below as At(3, 2).
    dynamic_cast<Image::IGrayImageWriter*>(writer.Ptr())->GetLineBuffer(2)[3].Value = 201;
    EXPECT_EQ(ReadPixels(source.Ptr()).At(3, 2), 201);
    // Replacing and removing keys.
    LObj::CPtr<Image::IImage> twice = Editor()->SetMetadataEntry(marked.Ptr(), L"wasSigmaFilterApplied", MakeStringEntry(L"x").Ptr());
    // Setting a key that is already there replaces its entry, so the count stays at 1.
    EXPECT_EQ(twice->GetImageInfo()->GetMetadata()->GetCount(), 1);
    LObj::CPtr<Image::IImage> removed = Editor()->RemoveMetadataEntry(twice.Ptr(), L"wasSigmaFilterApplied");
    // Removing the last entry leaves null, the same state as an image that was never marked.
    EXPECT_EQ(removed->GetImageInfo()->GetMetadata(), nullptr);
    // An absent key is no error, even on an image without metadata: an image still comes back.
    EXPECT_NE(Editor()->RemoveMetadataEntry(removed.Ptr(), L"absent").Ptr(), nullptr);
    LObj::CPtr<Image::IImage> relabelled = Editor()->SetImageResolution(source.Ptr(), 96);
    EXPECT_EQ(relabelled->GetImageInfo()->GetVerticalResolution(), 96);
    EXPECT_SAME_IMAGE(relabelled.Ptr(), source.Ptr());
    // An empty entry is a legal mark, as above, but a null one is refused.
    EXPECT_INTERNAL_ERROR(Editor()->SetMetadataEntry(source.Ptr(), L"k", nullptr), "gesso", 152);
}

TEST(MetadataEntry, HoldsOneKindOfValue)
{
    LObj::CPtr<Image::IMetadataEntry> entry = Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
    EXPECT_TRUE(entry->IsEmpty());
    int64_t number = 0;
    LObj::CUnicodeString text;
    entry->SetInt64(-5);
    EXPECT_TRUE(entry->GetInt64(number));
    // A getter of the other kind returns false and does not convert the number to text.
    EXPECT_FALSE(entry->GetString(text));
    EXPECT_EQ(number, -5);
    // Setting a string drops the number, so the entry needs no Clear before it changes kind.
    entry->SetString(L"tag");
    EXPECT_FALSE(entry->GetInt64(number));
    EXPECT_TRUE(entry->GetString(text));
    EXPECT_EQ(text, LObj::CUnicodeString(L"tag"));
    entry->Clear();
    EXPECT_TRUE(entry->IsEmpty());
}

} // namespace
