// The averaging's own region step, called directly: its checks in order, and a lazy image that takes the
// second image inside the region.
#include <gtest/gtest.h>
#include "smoothing/averagingtransformer.h"
#include "support/stubimage.h"
#include "support/testsupport.h"

using namespace TestSupport;

// Arguments turn valid one at a time, in the order the checks run: nothing, then a source, then a
// smoothed image, then a region of a wrong size. A check that ran out of turn would report another
// number and fail here.
TEST(AveragingLimitToRegion, ChecksThenReplacesInsideTheRegion)
{
    Image::CAveragingTransformer averaging;
    const LObj::CPtr<Image::IImage> source = MakeGrayImageFromArt({ "....", "....", "...." });
    const LObj::CPtr<Image::IImage> smoothed = MakeGrayImageFromArt({ "####", "####", "####" });
    const LObj::CPtr<Image::IRegion> region = MakeRegion({ ".#..", "##..", "...#" });
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(nullptr, nullptr, nullptr, result), "averagingtransformer", 89);
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(source.Ptr(), nullptr, nullptr, result), "averagingtransformer", 90);
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(source.Ptr(), smoothed.Ptr(), nullptr, result), "averagingtransformer", 91);
    // Five columns against images four wide, so the region sticks out by one column.
    const LObj::CPtr<Image::IRegion> outside = MakeRectRegion(LObj::CRect(0, 0, 5, 3));
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(source.Ptr(), smoothed.Ptr(), outside.Ptr(), result), "averagingtransformer", 95);
    // The region fits again from here on, so the call gets past the earlier checks and fails on
    // the kind of source.
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#...", "....", "...." });
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(bw.Ptr(), smoothed.Ptr(), region.Ptr(), result), "averagingtransformer", 124);
    const LObj::CPtr<Image::IImage> strange = new CStubImage(source.Ptr());
    EXPECT_INTERNAL_ERROR(averaging.LimitToRegion(strange.Ptr(), smoothed.Ptr(), region.Ptr(), result), "averagingtransformer", 124);

    averaging.LimitToRegion(source.Ptr(), smoothed.Ptr(), region.Ptr(), result);
    EXPECT_EQ(result->GetWriter(), nullptr);
    // With a source of dots and a smoothed image of hashes, a correct result looks exactly like
    // the region.
    EXPECT_SAME_IMAGE(result.Ptr(), MakeGrayImageFromArt({ ".#..", "##..", "...#" }).Ptr());
}
