// The paint fetchers' own checks: a missing source or paint regions, and rows outside the image.
#include <gtest/gtest.h>
#include "color/paintimagefetcher.h"
#include "color/regionpainter.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// The expected numbers tell a missing source (24 and 21) from missing paint regions (34).
TEST(PaintFetchers, Checks)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 3, 1);
    const auto regions = Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
    // One region has to be added first, because the painter calls below take item 0.
    regions->AddRegion(MakeRectRegion(LObj::CRect(0, 0, 2, 2)).Ptr(), Image::CColor::Black(), 0);
    EXPECT_INTERNAL_ERROR(Image::CRegionPainter<Image::CGrayColor>(nullptr, regions->GetItem(0)), "regionpainter", 24);
    EXPECT_INTERNAL_ERROR(Image::CPaintImageFetcher<Image::CGrayColor>(nullptr, regions.Ptr()), "paintimagefetcher", 21);
    // The source is valid here, so the error must come from the check on the paint regions.
    EXPECT_INTERNAL_ERROR(Image::CPaintImageFetcher<int16_t>(MakeBWImage({ "#" }).Ptr(), nullptr), "paintimagefetcher", 34);
    const LObj::CPtr<Image::CRegionPainter<Image::CGrayColor>> painter = new Image::CRegionPainter<Image::CGrayColor>(gray.Ptr(), regions->GetItem(0));
    const LObj::CPtr<Image::CPaintImageFetcher<Image::CGrayColor>> fetcher = new Image::CPaintImageFetcher<Image::CGrayColor>(gray.Ptr(), regions.Ptr());
    // Valid rows are 0 to 2. With a null writer, the row check has to come before the writer is
    // used.
    for (int row : { -1, 3 }) {
        EXPECT_INTERNAL_ERROR(painter->Fetch(row, nullptr), "regionpainter", 38);
        EXPECT_INTERNAL_ERROR(fetcher->Fetch(row, nullptr), "paintimagefetcher", 56);
    }
}

} // namespace
