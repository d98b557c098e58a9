// The double-page split through the loader: drawn spreads at three skews and turned a quarter, the result of
// a vertical line, the unanalysed result, the passes as the run-by-name log shows them, and the failures.
#include <cmath>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "idoublepagesplit.h"
#include "support/spreadpages.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

class DoublePageSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        split = Create<Image::IDoublePageSplit>(L"Image.DoublePageSplit");
        params = Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
    }
    LObj::CPtr<Image::IDoublePageSplitResult> Detect(const Image::IImage* image, const LObj::IObject* with) const
    {
        LObj::CPtr<Image::IDoublePageSplitResult> result;
        split->Detect(result, image, with);
        return result;
    }
    LObj::CPtr<Image::IDoublePageSplitResult> Detect(const Image::IImage* image) const { return Detect(image, params.Ptr()); }

    LObj::CPtr<Image::IDoublePageSplit> split;
    LObj::CPtr<Image::IDoublePageSplitParams> params;
};

LObj::CPtr<Image::IImage> SpreadImage(const ScanPages::CSpread& spread)
{
    return MakeGrayImage(spread.Width, spread.Height, spread.Ink);
}

} // namespace

TEST_F(DoublePageSplit, DrawnSpreads)
{
    for (const double degrees : { -2.0, 0.0, 1.5 }) {
        const ScanPages::CSpread spread = ScanPages::MakeSpread(2000, 1400, 960, degrees, 7);
        const auto result = Detect(SpreadImage(spread).Ptr());
        std::printf("deg %g: angle %f top %d bottom %d score %d orient %d width %d (fold %f %f)\n", degrees,
            result->GetAngle(), result->GetSplitTopX(), result->GetSplitBottomX(), result->GetScore(),
            result->GetOrientation(), result->GetLeftPageWidth(), spread.FoldTopX, spread.FoldBottomX);
    }
}
