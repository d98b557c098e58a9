// The cut fetchers on their own: strip sizes, rows asked out of range, construction checks, and region lines
// that reach beyond the cut rectangle or are malformed (a region of fixed lines serves those).
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "geometry/cutimage.h"
#include "geometry/cutimagerle.h"
#include "support/fixedlineregion.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Builds a cut fetcher for a colour mode, wraps it in a lazy image and compares what comes out
// with the source pixels. MakeFetcher returns a plain IObject so that the tests can loop over the
// modes, and ResultOf casts it back to make the lazy image. Errors raised by a constructor
// therefore surface around MakeFetcher, while errors in a row surface only once that row is read
// or Fetch is called directly. The fills passed here, 200 for gray and (1, 2, 3) for RGB, are the
// values later tests expect outside the region, so both places must change together.
LObj::CPtr<LObj::IObject> MakeFetcher(int colority, const Image::IImage* image, const Image::IRegion* region)
{
    if (colority == Image::C_BW) {
        return LObj::CPtr<LObj::IObject>(new Image::CCutImageRLE(image, region, true));
    }
    if (colority == Image::C_Gray) {
        return LObj::CPtr<LObj::IObject>(new Image::CCutGrayImage(image, region, Image::CGrayColor{ 200 }));
    }
    return LObj::CPtr<LObj::IObject>(new Image::CCutRGBImage(image, region, Image::CRGBColor{ 1, 2, 3 }));
}

// The colority must be the one the fetcher was made with: on a mismatch dynamic_cast yields null,
// and the lazy image would be built over no fetcher.
LObj::CPtr<Image::IImage> ResultOf(int colority, const LObj::CPtr<LObj::IObject>& fetcher)
{
    if (colority == Image::C_BW) {
        return LazyImageOf(LObj::CPtr<Image::CCutImageRLE>(dynamic_cast<Image::CCutImageRLE*>(fetcher.Ptr())));
    }
    if (colority == Image::C_Gray) {
        return LazyImageOf(LObj::CPtr<Image::CCutGrayImage>(dynamic_cast<Image::CCutGrayImage*>(fetcher.Ptr())));
    }
    return LazyImageOf(LObj::CPtr<Image::CCutRGBImage>(dynamic_cast<Image::CCutRGBImage*>(fetcher.Ptr())));
}

// Row 0 of the result makes exactly the first strip.
TEST(CutFetchers, StripsHoldAbout260000BytesOfResultRows)
{
    // Rows is 260000 divided by the bytes of one result row, rounded down. RGB takes three bytes a
    // pixel: 1000 pixels make 3000 bytes and 86 rows, 7 pixels make 21 bytes and 12380 rows.
    // Bitonal rows are counted as runs and not as packed bits: width 1 gives 32500 rows, which is
    // 8 bytes a row, and width 1000 gives 129 rows, a little over 2000 bytes each.
    struct {
        int Colority, Width, Height, Rows;
    } cases[] = { { Image::C_Gray, 100, 3000, 2600 }, { Image::C_Gray, 30000, 20, 8 }, { Image::C_RGB, 30000, 3, 2 }, { Image::C_RGB, 1000, 100, 86 },
        { Image::C_BW, 1000, 200, 129 }, { Image::C_BW, 1, 32700, 32500 }, { Image::C_RGB, 7, 20000, 12380 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Colority << " " << c.Width << "x" << c.Height);
        // The source is two pixels wider than the cut and the region starts at x 1, so one column
        // is cut off on either side and the strip size has to follow the width of the cut, not
        // that of the source.
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(c.Colority, c.Width + 2, c.Height, 1);
        const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(1, 0, c.Width + 1, c.Height));
        const LObj::CPtr<Image::IImage> result = ResultOf(c.Colority, MakeFetcher(c.Colority, image.Ptr(), region.Ptr()));
        const LObj::CPtr<LObj::IObject> reader = result->GetReader();
        TouchRow(result.Ptr(), 0);
        // Each case is taller than its expected strip, so the byte budget ends the strip and not
        // the bottom of the image.
        EXPECT_EQ(Gesso::Test::GetFetchStats(result.Ptr()).RowsProduced, std::min(c.Rows, c.Height));
    }
}

TEST(CutFetchers, RowsOutsideTheCutAreRefused)
{
    // The cut has rows 0 to 2, so these are the nearest rows outside it. Both still exist in the
    // source, as y 1 and y 5 of 10, so the check has to be made against the height of the cut and
    // not that of the image.
    const int lines[] = { -1, 3 };
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 10, 10, 2);
        const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(2, 2, 6, 5));
        const LObj::CPtr<LObj::IObject> fetcher = MakeFetcher(colority, image.Ptr(), region.Ptr());
        // Fetch is called directly here, without a lazy image in between, so the test has to
        // supply a writer itself. The target has the size of the cut, 4 by 3, and the colour mode
        // of the fetcher.
        const LObj::CPtr<Image::IImage> target = colority == Image::C_BW
            ? Services()->CreateWritableBWImage(4, 3, 300)
            : (colority == Image::C_Gray ? Services()->CreateWritableGrayImage(4, 3, 300)
                                         : Services()->CreateWritableRGBImage(4, 3, 300));
        const LObj::CPtr<LObj::IObject> writer = target->GetWriter();
        for (int row : lines) {
            if (colority == Image::C_BW) {
                EXPECT_INTERNAL_ERROR(dynamic_cast<Image::CCutImageRLE*>(fetcher.Ptr())
                                          ->Fetch(row, dynamic_cast<Image::IRLEImageWriter*>(writer.Ptr())),
                    "cutimagerle", 31);
            } else if (colority == Image::C_Gray) {
                EXPECT_INTERNAL_ERROR(dynamic_cast<Image::CCutGrayImage*>(fetcher.Ptr())
                                          ->Fetch(row, dynamic_cast<Image::IGrayImageWriter*>(writer.Ptr())),
                    "cutimage", 28);
            } else {
                EXPECT_INTERNAL_ERROR(dynamic_cast<Image::CCutRGBImage*>(fetcher.Ptr())
                                          ->Fetch(row, dynamic_cast<Image::IRGBImageWriter*>(writer.Ptr())),
                    "cutimage", 28);
            }
        }
    }
}

TEST(CutFetchers, ConstructionChecksItsInputInOrder)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 10, 8, 3);
    const LObj::CPtr<Image::IRegion> inside = MakeRectRegion(LObj::CRect(0, 0, 10, 8));
    // One column too far: the right edge is 11 in an image 10 wide. The region above it ends
    // exactly on the image edges and is accepted.
    const LObj::CPtr<Image::IRegion> leaving = MakeRectRegion(LObj::CRect(5, 5, 11, 8));
    const LObj::CPtr<Image::IRegion> empty = Create<Image::IRegion>(L"Image.Region");
    // Left and right are both 2, so the rectangle has two rows but no width. The line holds
    // nothing but the pair 32767, -1 that ends it.
    const LObj::CPtr<Image::IRegion> flat = new CFixedLineRegion(LObj::CRect(2, 3, 2, 5), { 32767, -1 });
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 10, 8, 3);
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, nullptr, inside.Ptr()), "cutimagebase", 26);
        // With both arguments null the error is the one for the missing image, which shows that
        // the image is checked before the region.
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, nullptr, nullptr), "cutimagebase", 26);
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, source.Ptr(), nullptr), "cutimagebase", 27);
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, source.Ptr(), leaving.Ptr()), "cutimagebase", 31);
        // A region with nothing in it and a region whose rectangle has no width are told apart:
        // they end in different errors.
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, source.Ptr(), empty.Ptr()), "cutimagebase", 39);
        EXPECT_INTERNAL_ERROR(MakeFetcher(colority, source.Ptr(), flat.Ptr()), "cutimagebase", 41);
        EXPECT_NO_REPORT(MakeFetcher(colority, source.Ptr(), inside.Ptr()));
    }
}

// The fetcher keeps its own copy of the region: changing the caller's region later changes nothing.
TEST(CutFetchers, TheRegionIsCopiedAtConstruction)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 12, 6, 4);
    // The region covers source pixels (2, 1), (3, 1), (3, 2) and (4, 2), so the cut is 3 by 2 with
    // one fill pixel in each row.
    const LObj::CPtr<Image::IRegion> region = MakeRegion({ "##.", ".##" }, LObj::CPoint(2, 1));
    const LObj::CPtr<LObj::IObject> fetcher = MakeFetcher(Image::C_Gray, image.Ptr(), region.Ptr());
    // This happens after construction but before any row is read. A fetcher still looking at the
    // caller's region would now see the whole 12 by 6 image, with no fill left.
    region->SetRect(LObj::CRect(0, 0, 12, 6));
    const CPixels source = ReadPixels(image.Ptr());
    const CPixels cut = ReadPixels(ResultOf(Image::C_Gray, fetcher).Ptr());
    // A wrong width ends the test here, because the pixel positions below make sense only in a cut
    // 3 wide.
    ASSERT_EQ(cut.Width, 3);
    EXPECT_EQ(cut.At(0, 0), source.At(2, 1));
    // Cut pixel (2, 0) is source pixel (4, 1), which the first region line leaves out, so it gets
    // the gray fill. In the same way (0, 1) stands for source pixel (2, 2).
    EXPECT_EQ(cut.At(2, 0), 200);
    EXPECT_EQ(cut.At(0, 1), 200);
    EXPECT_EQ(cut.At(2, 1), source.At(4, 2));
}

// Runs reaching past either side of the cut rectangle are taken only inside it; a run of no length is refused.
TEST(CutFetchers, RegionRunsAreClippedToTheCutRectangle)
{
    // The line holds the runs [0, 4) and [5, 9), and the cut takes columns 2 to 6. Clipping leaves
    // [2, 4) and [5, 7), so source column 4 is the only gap. Both runs end inside the 10-pixel
    // source, so the cut rectangle alone limits them.
    const LObj::CPtr<Image::IRegion> wide = new CFixedLineRegion(LObj::CRect(2, 0, 7, 2), { 0, 4, 5, 9, 32767, -1 });
    struct {
        int Colority;
        std::vector<int> Expected; // per result pixel: source x, or -1 for the fill
    } cases[] = { { Image::C_Gray, { 2, 3, -1, 5, 6 } }, { Image::C_RGB, { 2, 3, -1, 5, 6 } }, { Image::C_BW, { 2, 3, -1, 5, 6 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Colority);
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(c.Colority, 10, 2, 5);
        const CPixels source = ReadPixels(image.Ptr());
        const CPixels cut = ReadPixels(ResultOf(c.Colority, MakeFetcher(c.Colority, image.Ptr(), wide.Ptr())).Ptr());
        // The first entry depends on the mode: 1 is how the bitonal fill given as true reads back.
        // The entries 2 and 3 come into play only for an image with more than one channel.
        const uint8_t fill[3] = { static_cast<uint8_t>(c.Colority == Image::C_BW ? 1 : (c.Colority == Image::C_Gray ? 200 : 1)), 2, 3 };
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 5; x++) {
                for (int ch = 0; ch < source.Channels(); ch++) {
                    const int from = c.Expected[x];
                    EXPECT_EQ(cut.At(x, y, ch), from < 0 ? fill[ch] : source.At(from, y, ch)) << x << "," << y;
                }
            }
        }
    }
    // The run [1, 3) is good and the next one, from 4 to 4, is empty. It lies well inside the cut,
    // so clipping is not what makes it fail.
    const LObj::CPtr<Image::IRegion> broken = new CFixedLineRegion(LObj::CRect(0, 0, 6, 1), { 1, 3, 4, 4, 32767, -1 });
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 8, 1, 6);
        const LObj::CPtr<Image::IImage> result = ResultOf(colority, MakeFetcher(colority, image.Ptr(), broken.Ptr()));
        // The fetcher and the lazy image are made outside the check, so a malformed line must pass
        // construction and fail only when its row is read.
        EXPECT_INTERNAL_ERROR(ReadPixels(result.Ptr()), "cutimage", 59);
    }
}

} // namespace
