// The row fetchers of garbage removal, the isolated-point filter and the pimple filter, built directly:
// the garbage fetcher against a flood-fill reference over strips and window sizes, and their bad input.
#include <gtest/gtest.h>
#include "oracles/connectedareas_reference.h"
#include "bitonal/filterpimples.h"
#include "bitonal/removegarbageconnectedarea.h"
#include "bitonal/removegarbageimpl.h"
#include "bitonal/removeisolatedpointsimpl.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The fetcher is passed to a bitonal image that takes its description from the fetcher itself.
// Every call makes a new fetcher, so nothing remembered from one reading can help the next.
LObj::CPtr<Image::IImage> RemoveGarbage(const Image::IImage* image, const Image::IRegion* region, int size)
{
    const LObj::CPtr<Image::CRemoveGarbageImpl> fetcher = new Image::CRemoveGarbageImpl(image, region, size);
    return Services()->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
}

} // namespace

TEST(RemoveGarbageImpl, AgreesWithFloodFillOverStripsAndWindows)
{
    // 2000 pixels wide: strips of 64 rows, so areas cross strip borders and windows reach several strips back.
    const int width = 2000;
    const int height = 200;
    // The cases below count on this strip height. If it changed, areas and windows would cross the
    // strip borders differently, so the test stops here instead of quietly covering less.
    ASSERT_EQ(UsualStripRows(Image::C_BW, width), 64);
    // The densities run from scattered dots to pages where many pixels touch and join into larger
    // areas. The density also sets both seeds, so each page and its region can be reproduced.
    for (const int percent : { 8, 30, 45 }) {
        const CPixels source = AreaReference::RandomPixels(width, height, percent, 31 + percent);
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
        crt_srand(percent);
        CArt art(height, std::string(width, '.'));
        for (int i = 0; i < 40; ++i) {
            const int x = crt_rand() % width;
            const int y = crt_rand() % height;
            // Forty rectangles of up to 300 by 50 pixels are cut off at the image edges and may
            // overlap. Their union gives a region with an irregular outline, so areas can lie
            // partly inside and partly outside it.
            for (int yy = y; yy < std::min(height, y + 50); ++yy) {
                for (int xx = x; xx < std::min(width, x + 300); ++xx) {
                    art[yy][xx] = '#';
                }
            }
        }
        const LObj::CPtr<Image::IRegion> region = MakeRegion(art);
        const CPixels mask = RegionMask(region.Ptr(), width, height);
        // The sizes go from a single pixel past one strip (64) and past two strips (130 > 128) to
        // 500, which is more than the image's 200 rows.
        for (const int size : { 1, 2, 5, 30, 51, 52, 53, 64, 130, 500 }) {
            SCOPED_TRACE(testing::Message() << percent << "% size " << size);
            const CPixels expected = AreaReference::RemoveSmallComponents(source, size, mask);
            // Reading backwards asks for the last rows first, so the fetcher has to find an area's
            // extent without having produced the rows above it. Both orders must agree with the
            // flood fill.
            EXPECT_SAME_PIXELS(ReadPixelsBackwards(RemoveGarbage(image.Ptr(), region.Ptr(), size).Ptr()), expected);
            EXPECT_SAME_PIXELS(ReadPixels(RemoveGarbage(image.Ptr(), region.Ptr(), size).Ptr()), expected);
            // The pool is shared by all fetchers, so a count other than 0 here means that a
            // reading left areas behind.
            EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);
        }
    }
}

// Tall columns: one narrow area far longer than the window, another of exactly size pixels.
TEST(RemoveGarbageImpl, AreasReachingBeyondTheWindowAreKept)
{
    // The column at x = 10 has 300 pixels and runs through five strips. The one at x = 20 has 60,
    // in rows 100 to 159, and crosses the strip border at row 128.
    CPixels source = MakePixels(Image::C_BW, 2000, 300);
    for (int y = 0; y < 300; ++y) {
        source.At(10, y) = 1;
    }
    for (int y = 100; y < 160; ++y) {
        source.At(20, y) = 1;
    }
    const LObj::CPtr<Image::IImage> image = ImageFromPixels(source);
    const LObj::CPtr<Image::IRegion> whole = MakeRectRegion(LObj::CRect(0, 0, 2000, 300));
    CPixels without = source;
    for (int y = 100; y < 160; ++y) {
        without.At(20, y) = 0;
    }
    // An area of exactly the given size is removed: 60 takes the short column and 59 leaves it. In
    // the same way 299 keeps the long column and 300 clears the page.
    EXPECT_SAME_PIXELS(ReadPixelsBackwards(RemoveGarbage(image.Ptr(), whole.Ptr(), 60).Ptr()), without);
    EXPECT_SAME_PIXELS(ReadPixels(RemoveGarbage(image.Ptr(), whole.Ptr(), 59).Ptr()), source);
    EXPECT_SAME_PIXELS(ReadPixels(RemoveGarbage(image.Ptr(), whole.Ptr(), 299).Ptr()), without);
    CPixels none = MakePixels(Image::C_BW, 2000, 300);
    EXPECT_SAME_PIXELS(ReadPixels(RemoveGarbage(image.Ptr(), whole.Ptr(), 300).Ptr()), none);
}

TEST(RemoveGarbageImpl, PoolLivesWithItsFetchers)
{
    // The blank middle row separates the upper and lower areas even with diagonal contact counted,
    // so their sizes are 2, 1, 1 and 3. Size 2 therefore leaves only the run of three, and size 3
    // leaves nothing.
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "##..#", ".....", "#.###" });
    const LObj::CPtr<Image::IRegion> whole = MakeRectRegion(LObj::CRect(0, 0, 5, 3));
    {
        const LObj::CPtr<Image::IImage> first = RemoveGarbage(image.Ptr(), whole.Ptr(), 2);
        const LObj::CPtr<Image::IImage> second = RemoveGarbage(image.Ptr(), whole.Ptr(), 3);
        EXPECT_IMAGE_ART(first.Ptr(), { ".....", ".....", "..###" });
        EXPECT_IMAGE_ART(second.Ptr(), { ".....", ".....", "....." });
        // Both images are still alive here, so the areas must have been given back by the end of
        // the reading and not only when the images are destroyed. The check after the block covers
        // the destruction.
        EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);
    }
    EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);
}

TEST(CleanupFetchers, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#..", "..#" });
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 3, 2, 1);
    const LObj::CPtr<Image::IRegion> inside = MakeRectRegion(LObj::CRect(0, 0, 3, 2));
    // The rectangle is as wide as the image but starts one column in, so its right edge, 4, passes
    // the width of 3.
    const LObj::CPtr<Image::IRegion> outside = MakeRectRegion(LObj::CRect(1, 0, 4, 2));

    // The last two arguments name the source and the line that must report the error. They tell
    // the separate checks of one constructor apart, and they have to be updated when those checks
    // move.
    EXPECT_INTERNAL_ERROR(Image::CRemoveGarbageImpl(nullptr, inside.Ptr(), 2), "removegarbageimpl", 96);
    EXPECT_INTERNAL_ERROR(Image::CRemoveGarbageImpl(image.Ptr(), outside.Ptr(), 2), "removegarbageimpl", 99);
    EXPECT_INTERNAL_ERROR(Image::CRemoveGarbageImpl(image.Ptr(), inside.Ptr(), 0), "removegarbageimpl", 101);
    EXPECT_INTERNAL_ERROR(Image::CRemoveGarbageImpl(gray.Ptr(), inside.Ptr(), 2), "removegarbageimpl", 102);
    EXPECT_INTERNAL_ERROR(Image::CRemoveIsolatedPointsImpl(nullptr, inside.Ptr()), "removeisolatedpointsimpl", 29);
    EXPECT_INTERNAL_ERROR(Image::CRemoveIsolatedPointsImpl(image.Ptr(), outside.Ptr()), "removeisolatedpointsimpl", 32);
    EXPECT_INTERNAL_ERROR(Image::CRemoveIsolatedPointsImpl(gray.Ptr(), inside.Ptr()), "removeisolatedpointsimpl", 34);
    EXPECT_INTERNAL_ERROR(Image::CFilterPimples(gray.Ptr()), "filterpimples", 24);
    // A constructor that fails must not leave areas in the pool.
    EXPECT_EQ(Image::RemoveGarbageAreaPool.GetLiveCount(), 0);

    const LObj::CPtr<Image::CRemoveGarbageImpl> garbage = new Image::CRemoveGarbageImpl(image.Ptr(), inside.Ptr(), 2);
    const LObj::CPtr<Image::CRemoveIsolatedPointsImpl> points = new Image::CRemoveIsolatedPointsImpl(image.Ptr(), inside.Ptr());
    const LObj::CPtr<Image::CFilterPimples> pimples = new Image::CFilterPimples(image.Ptr());
    // These are the nearest rows outside the two-row image on either side. The destination is
    // null, so the failure has to come before anything is written.
    for (const int row : { -1, 2 }) {
        EXPECT_INTERNAL_ERROR(garbage->Fetch(row, nullptr), "removegarbageimpl", 126);
        EXPECT_INTERNAL_ERROR(points->Fetch(row, nullptr), "removeisolatedpointsimpl", 52);
        EXPECT_INTERNAL_ERROR(pimples->Fetch(row, nullptr), "filterpimples", 35);
    }
}
