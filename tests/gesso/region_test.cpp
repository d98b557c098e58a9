// Regions against a pixel reference: set operations, rectangles, morphology, hole filling, archive form.
#include <crt/crt.h>
#include <gesso/gesso.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The reference: one byte per pixel of a frame that holds every region of these tests.
const LObj::CRect frame(-20, -20, 52, 52);

// Holds 72 by 72 bytes, row by row from the frame's top-left corner, zero at first. MaskOf and the
// tests store 0 or 1 in them, so whole vectors can be compared and the bitwise operators give the
// right set operation.
struct CMask {
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(frame.Width() * frame.Height()), 0);
    // The frame's corner is subtracted first: (-20, -20) is byte 0 and (0, 0) is byte 20 * 72 + 20
    // = 1460. There is no range check, so x and y must lie in the frame.
    uint8_t& At(int x, int y) { return bits[static_cast<size_t>((y - frame.top) * frame.Width() + x - frame.left)]; }
    // Reads as background outside the frame, which lets Morphology probe neighbours past the
    // border.
    uint8_t Get(int x, int y) const
    {
        return frame.Contains(LObj::CPoint(x, y)) ? bits[static_cast<size_t>((y - frame.top) * frame.Width() + x - frame.left)] : 0;
    }
};

// Reads the region through its picture, so a region pixel outside the frame would be lost without
// notice. Test regions must stay inside, also after Inflate.
CMask MaskOf(const Image::IRegion* region)
{
    CMask mask;
    const CArt art = RegionArt(region, frame);
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            mask.At(x, y) = art[static_cast<size_t>(y - frame.top)][static_cast<size_t>(x - frame.left)] == '#';
        }
    }
    return mask;
}

::testing::AssertionResult SameMask(const Image::IRegion* region, const CMask& expected)
{
    const CMask actual = MaskOf(region);
    // Area and box are counted from the expected pixels, not asked of the region, so that they can
    // check the region's own answers below.
    int64_t area = 0;
    LObj::CRect box;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            if (expected.Get(x, y)) {
                ++area;
                // Right and bottom are exclusive: a lone pixel at (3, 4) gives the box (3, 4, 4,
                // 5). With no pixel set, the box stays the default rectangle.
                box.Union(LObj::CRect(x, y, x + 1, y + 1));
            }
        }
    }
    // Pixels come first, because a picture of both masks tells more than a wrong area or box.
    if (actual.bits != expected.bits) {
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "pixels differ (actual | expected)";
        for (int y = frame.top; y < frame.bottom; ++y) {
            std::string a, e;
            for (int x = frame.left; x < frame.right; ++x) {
                a += actual.Get(x, y) ? '#' : '.';
                e += expected.Get(x, y) ? '#' : '.';
            }
            failure << "\n" << a << " | " << e;
        }
        return failure;
    }
    // A region can have the right pixels and still report a wrong area, box or emptiness, so these
    // are checked on their own.
    if (region->GetArea() != area || region->GetBoundingRect() != box || region->IsEmpty() != (area == 0)) {
        const LObj::CRect b = region->GetBoundingRect();
        return ::testing::AssertionFailure() << "area " << region->GetArea() << " box (" << b.left << "," << b.top
                                             << "," << b.right << "," << b.bottom << "), expected area " << area
                                             << " box (" << box.left << "," << box.top << "," << box.right << ","
                                             << box.bottom << ")";
    }
    // Rows outside the box are lone terminators, rows inside are well formed.
    for (int y = frame.top; y < frame.bottom; ++y) {
        const int16_t* line = region->GetLine(y);
        // Lies below any int16_t value, so the first run of a row passes whatever its start.
        int previous = -40000;
        for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
            // A run must start beyond the previous end, not at it: [1,3) [3,5) fails because 3 <=
            // 3, as touching runs have to be merged into one. The second half refuses empty and
            // reversed runs.
            if (line[i] <= previous || line[i + 1] <= line[i]) {
                return ::testing::AssertionFailure() << "row " << y << " is not strictly increasing: " << LineText(line);
            }
            previous = line[i + 1];
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives a region 8 to 27 wide and 1 to 20 high with its origin at -8 to 7 both ways. It thus ends
// at x 34 and y 27 at the latest, which leaves room in the frame for the largest Inflate, 5 rows.
LObj::CPtr<Image::IRegion> RandomRegion(unsigned seed)
{
    crt_srand(seed);
    const int width = 8 + crt_rand() % 20, height = 1 + crt_rand() % 20;
    CArt art(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (std::string& row : art) {
        for (char& c : row) {
            // About two pixels in three are set, which gives rows of several runs with short gaps.
            c = crt_rand() % 3 == 0 ? '.' : '#';
        }
    }
    return MakeRegion(art, LObj::CPoint(crt_rand() % 16 - 8, crt_rand() % 16 - 8));
}

TEST(Region, SetOperationsMatchThePixelReference)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The seeds of b are 1001 to 1040, apart from those of a, so the two regions come from
        // different random sequences.
        LObj::CPtr<Image::IRegion> a = RandomRegion(seed), b = RandomRegion(seed + 1000);
        const CMask ma = MaskOf(a.Ptr()), mb = MaskOf(b.Ptr());
        CMask unite, subtract, intersect;
        // With 0 and 1 in the bytes, !mb is the complement within one bit: 1 & !1 is 0 and 1 & !0
        // is 1.
        for (size_t i = 0; i < ma.bits.size(); ++i) {
            unite.bits[i] = ma.bits[i] | mb.bits[i];
            subtract.bits[i] = ma.bits[i] & !mb.bits[i];
            intersect.bits[i] = ma.bits[i] & mb.bits[i];
        }
        // The operations change the region they are called on, so each one gets its own clone, and
        // a can be compared with ma afterwards.
        LObj::CPtr<Image::IRegion> u = a->Clone(), s = a->Clone(), n = a->Clone();
        u->Union(b.Ptr());
        s->Subtract(b.Ptr());
        n->Intersect(b.Ptr());
        EXPECT_TRUE(SameMask(u.Ptr(), unite)) << seed;
        EXPECT_TRUE(SameMask(s.Ptr(), subtract)) << seed;
        EXPECT_TRUE(SameMask(n.Ptr(), intersect)) << seed;
        EXPECT_TRUE(SameMask(a.Ptr(), ma)) << "the clones are independent";
        // Rectangles: clipping and the union of a decomposition.
        const LObj::CRect clip(seed % 7 - 3, seed % 5 - 2, 10 + seed % 9, 6 + seed % 11);
        // The clip runs from at most (3, 2) to at least (10, 6), so it is never empty, and it
        // stays inside the frame, as At requires.
        CMask clipped;
        for (int y = clip.top; y < clip.bottom; ++y) {
            for (int x = clip.left; x < clip.right; ++x) {
                clipped.At(x, y) = ma.Get(x, y);
            }
        }
        LObj::CPtr<Image::IRegion> c = a->Clone();
        c->ClipToRect(clip);
        EXPECT_TRUE(SameMask(c.Ptr(), clipped)) << seed;
        LObj::CArray<LObj::CRect> rects;
        u->GetRects(rects);
        LObj::CPtr<Image::IRegion> rebuilt = Create<Image::IRegion>(L"Image.Region");
        rebuilt->SetRects(rects);
        EXPECT_TRUE(SameMask(rebuilt.Ptr(), unite)) << seed;
        // The rebuilt region can't show an overlap, since a union counts a shared pixel once. The
        // sum of the areas does: it would exceed the region's area.
        int64_t area = 0;
        for (const LObj::CRect& r : rects) {
            area += r.Area();
        }
        EXPECT_EQ(area, u->GetArea()) << "the rectangles do not overlap";
    }
}

TEST(Region, RectanglesAndTheirDecomposition)
{
    LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(2, 3, 7, 9));
    EXPECT_TRUE(region->IsRectangle());
    // Right and bottom are exclusive, so the area is 5 * 6 = 30, row 3 is the first with a run and
    // row 9 is already empty.
    EXPECT_EQ(region->GetArea(), 30);
    EXPECT_EQ(LineText(region->GetLine(3)), "[2,7)");
    EXPECT_EQ(LineText(region->GetLine(9)), "");
    LObj::CArray<LObj::CRect> rects;
    region->GetRects(rects);
    ASSERT_EQ(rects.Size(), 1);
    EXPECT_EQ(rects[0], LObj::CRect(2, 3, 7, 9));
    // Bands of identical rows, top to bottom, left to right inside a band.
    LObj::CPtr<Image::IRegion> shape = MakeRegion({"##..##", "##..##", "######", "..##.."});
    // The array still holds the rectangle from above; the count of 4 below requires GetRects to
    // replace the contents, not append.
    shape->GetRects(rects);
    // Rows 0 and 1 are equal and form one band with two rectangles of height 2. Row 2 is one full
    // run, and row 3 keeps only x 2 to 4.
    const LObj::CRect expected[] = {{0, 0, 2, 2}, {4, 0, 6, 2}, {0, 2, 6, 3}, {2, 3, 4, 4}};
    ASSERT_EQ(rects.Size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i], expected[i]) << i;
    }
    EXPECT_FALSE(shape->IsRectangle());
    LObj::CPtr<Image::IRegion> empty = Create<Image::IRegion>(L"Image.Region");
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(empty->IsRectangle());
    EXPECT_EQ(empty->GetBoundingRect(), LObj::CRect());
    // Four rectangles are left in the array, so a size of 0 shows that an empty region clears it.
    empty->GetRects(rects);
    EXPECT_EQ(rects.Size(), 0);
    // A rectangle of any height is held as such.
    LObj::CPtr<Image::IRegion> tall = MakeRectRegion(LObj::CRect(0, -2000000000, 3, 2000000000));
    EXPECT_EQ(LineText(tall->GetLine(1999999999)), "[0,3)");
    // The true area is 3 * 4,000,000,000, far beyond 32 bits, and GetArea answers with the largest
    // int32 value instead of wrapping.
    EXPECT_EQ(tall->GetArea(), INT32_MAX);
    // Runs are held as int16_t, which can't represent -40000.
    EXPECT_INTERNAL_ERROR(MakeRectRegion(LObj::CRect(-40000, 0, 3, 1)), "gesso", 503);
}

TEST(Region, SetLinesChecksItsLines)
{
    // A line is a list of start and end pairs closed by RLE_END and -1. These three lines hold one
    // run, none and two runs, with x counted from the offset.
    const int16_t good[] = {1, 3, Image::RLE_END, -1, Image::RLE_END, -1, 0, 5, 7, 8, Image::RLE_END, -1};
    LObj::CPtr<Image::IRegion> region = Create<Image::IRegion>(L"Image.Region");
    region->SetLines(good, 3, LObj::CPoint(10, -2));
    // The offset puts the lines at y -2, -1 and 0. Left is 0 + 10 from the third line and right is
    // 8 + 10, so the box needs the extremes over the lines, not those of the first.
    EXPECT_EQ(region->GetBoundingRect(), LObj::CRect(10, -2, 18, 1));
    EXPECT_EQ(LineText(region->GetLine(0)), "[10,15) [17,18)");
    const int16_t touching[] = {1, 3, 3, 5, Image::RLE_END, -1};
    EXPECT_INTERNAL_ERROR(region->SetLines(touching, 1, LObj::CPoint()), "gesso", 506);
    const int16_t far[] = {30000, 32000, Image::RLE_END, -1};
    // Both numbers fit int16_t as given; only the shifted end, 32000 + 2000 = 34000, does not. The
    // range has to be checked after the offset is added.
    EXPECT_INTERNAL_ERROR(region->SetLines(far, 1, LObj::CPoint(2000, 0)), "gesso", 507);
    EXPECT_INTERNAL_ERROR(region->Union(nullptr), "gesso", 509);
}

// Separable morphology: rows grown or shrunk by |dx| first, then rows combined over y - |dy| .. y + |dy|.
CMask Morphology(const CMask& in, int dx, int dy)
{
    CMask across;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            if (dx >= 0) {
                // A pixel joins when a run reaches it: some pixel within dx is set.
                bool any = false;
                for (int k = -dx; k <= dx; ++k) {
                    any = any || in.Get(x + k, y);
                }
                across.At(x, y) = any;
            } else {
                // Here dx is negative, so k runs from dx up to -dx. For dx = -1 a pixel stays if
                // it and both its neighbours are set: a run of 3 shrinks to its middle pixel.
                bool all = true;
                for (int k = dx; k <= -dx; ++k) {
                    all = all && in.Get(x + k, y);
                }
                across.At(x, y) = all;
            }
        }
    }
    // The second pass reads across, not in. That order matters for mixed signs such as (3, -1),
    // where rows are first widened and then thinned vertically.
    CMask out;
    const int d = dy >= 0 ? dy : -dy;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            bool any = false, all = true;
            for (int k = -d; k <= d; ++k) {
                any = any || across.Get(x, y + k);
                all = all && across.Get(x, y + k);
            }
            // For dy = 0 the window is the row itself, so any and all agree and the row is copied.
            out.At(x, y) = dy >= 0 ? any : all;
        }
    }
    return out;
}

TEST(Region, InflateIsSeparableMorphology)
{
    // Covers growing, shrinking, one direction alone and opposite signs in the two directions.
    const int cases[][2] = {{1, 0}, {0, 1}, {2, 3}, {-1, 0}, {0, -1}, {-1, -2}, {3, -1}, {-2, 2}, {0, 5}, {0, -4}};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const LObj::CPtr<Image::IRegion> region = RandomRegion(seed + 50);
        const CMask mask = MaskOf(region.Ptr());
        for (const auto& c : cases) {
            LObj::CPtr<Image::IRegion> inflated = region->Clone();
            inflated->Inflate(c[0], c[1]);
            EXPECT_TRUE(SameMask(inflated.Ptr(), Morphology(mask, c[0], c[1]))) << seed << ": " << c[0] << "," << c[1];
        }
    }
    // An opening by a 3-square removes what is thinner than 3 pixels.
    LObj::CPtr<Image::IRegion> shape = MakeRegion({"#.....", "######", "######", "######", "#....."});
    // The shrink leaves row 2, x 1 to 4; the growth turns that back into rows 1 to 3 at full
    // width. The single pixels in rows 0 and 4 are gone and can't return.
    shape->Inflate(-1, -1);
    shape->Inflate(1, 1);
    EXPECT_EQ(RegionArt(shape.Ptr(), LObj::CRect(0, 0, 6, 5)), (CArt{"......", "######", "######", "######", "......"}));
}

TEST(Region, FillHolesFillsBackgroundThatDoesNotReachTheBorder)
{
    LObj::CPtr<Image::IRegion> region = MakeRegion({
        "#######..",
        "#..#..#..",
        "#..####.#",
        "####..#.#",
        "#..#..###",
        "#.##.....",
    });
    region->FillHoles();
    // The holes at (1..2, 1..2) and (4..5, 1) close; the gaps at (4..5, 3..4) and (1..2, 4) reach the
    // bottom row and stay.
    EXPECT_EQ(RegionArt(region.Ptr(), LObj::CRect(0, 0, 9, 6)), (CArt{
        "#######..",
        "#######..",
        "#######.#",
        "####..#.#",
        "#..#..###",
        "#.##.....",
    }));
    // Background touching a hole only at a corner is not joined to it.
    LObj::CPtr<Image::IRegion> corner = MakeRegion({"####", "#.##", "##.#", "####"});
    // The gaps (1, 1) and (2, 2) meet only at a corner, and neither has a side path to the border,
    // so both are filled.
    corner->FillHoles();
    EXPECT_TRUE(corner->IsRectangle());
    LObj::CPtr<Image::IRegion> open = MakeRegion({"#####", "#.#..", "##..#", "#####"});
    // The gap at (1, 1) is closed in and fills. Those at (2..3, 2) join (3..4, 1), which reaches
    // the right border, so they stay open.
    open->FillHoles();
    EXPECT_EQ(RegionArt(open.Ptr(), LObj::CRect(0, 0, 5, 4)), (CArt{"#####", "###..", "##..#", "#####"}));
    LObj::CPtr<Image::IRegion> ring = MakeRegion({"###", "#.#", "###"});
    ring->FillHoles();
    EXPECT_TRUE(ring->IsRectangle());
}

TEST(Region, ArchiveRoundTripAndMalformedStreams)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const LObj::CPtr<Image::IRegion> region = RandomRegion(seed);
        LObj::CPtr<Image::IRegion> loaded = RoundTrip(region.Ptr());
        // Stops the test on a null result, which the next line would dereference.
        ASSERT_FALSE(loaded.IsNull());
        EXPECT_TRUE(SameMask(loaded.Ptr(), MaskOf(region.Ptr())));
    }
    LObj::CPtr<Image::IRegion> empty = Create<Image::IRegion>(L"Image.Region");
    EXPECT_TRUE(RoundTrip(empty.Ptr())->IsEmpty());
    // Version 0, top 5, 1 line of 1 run [2, 4).
    LObj::CPtr<Image::IRegion> region = MakeRegion({"..##"}, LObj::CPoint(0, 5));
    // The bytes fix the stored form: a version byte, top and line count in four bytes each, low
    // byte first, then the line's run count and its 16-bit start and end.
    const std::vector<uint8_t> bytes = SerializeBytes(region.Ptr());
    std::vector<uint8_t> expected = {0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 4, 0};
    EXPECT_EQ(bytes, expected);
    // Each stream breaks one rule: a count of -1, a run [1, 2) after [5, 7), a run [3, 3), two
    // lines announced but one present, and a run that starts at -32768.
    struct CBad {
        const char* name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"negative count", {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"decreasing runs", {0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 5, 0, 7, 0, 1, 0, 2, 0}},
        {"empty run", {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 3, 0}},
        {"short stream", {0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 2, 0, 4, 0}},
        {"beyond the range", {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0x00, 0x80, 0x01, 0x80}},
    };
    for (const CBad& b : bad) {
        // A new target for each stream keeps a failed load from influencing the next case.
        LObj::CPtr<Image::IRegion> target = Create<Image::IRegion>(L"Image.Region");
        EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), b.bytes, L"regions.bin"), L"ERR_BAD_ARCHIVE", L"regions.bin")
            << b.name;
    }
}

} // namespace
