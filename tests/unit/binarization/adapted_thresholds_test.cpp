// The adapted binarizer's threshold step on a prepared fast binarizer: which blocks take the sampled threshold,
// the single-precision rule, and the fallback of 200.
#include <gtest/gtest.h>
#include "binarization/adaptedbinarizationparams.h"
#include "binarization/binarizationadapted.h"
#include "binarization/binarizationfast.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

struct CAdapted {
    LObj::CPtr<Image::CBinarizationFast> Binarizer = new Image::CBinarizationFast();
    LObj::CPtr<Image::CAdaptedBinarizationParams> Params = new Image::CAdaptedBinarizationParams();

    explicit CAdapted(const Image::IImage* image) { Binarizer->Prepare(image); }
    void Adapt(const LObj::CRect& sample, const LObj::CRect* target, int w, int h)
    {
        Params->SetSampleRegion(MakeRectRegion(sample).Ptr());
        if (target != nullptr) {
            Params->SetTargetRegion(MakeRectRegion(*target).Ptr());
        }
        Image::AdaptBlockThresholds(Binarizer.Ptr(), Params.Ptr(), w, h);
    }
};

} // namespace

TEST(AdaptedThresholds, TargetBlocksTakeTheSampledThreshold)
{
    const int w = 130, h = 70;
    // Rows 0 and 1 hold ink 100, the sample; the rest is random, so that the blocks' own thresholds differ.
    std::vector<uint8_t> inks(w * h, 100);
    unsigned seed = 5;
    for (size_t i = 2 * w; i < inks.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        inks[i] = static_cast<uint8_t>(seed >> 16);
    }
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(w, h, inks);
    const struct {
        LObj::CRect Target;
        std::vector<std::pair<int, int>> Blocks; // the blocks set to the threshold
        int Threshold;
    } cases[] = {
        { LObj::CRect(32, 0, 64, 32), { { 1, 0 } }, 60 },
        { LObj::CRect(33, 0, 65, 32), { { 1, 0 }, { 2, 0 } }, 60 },
        // Reaching past the image: clipped to it; no sample pixel in its rows, so 200.
        { LObj::CRect(120, 60, 400, 300), { { 3, 1 }, { 4, 1 }, { 3, 2 }, { 4, 2 } }, 200 },
    };
    for (const auto& c : cases) {
        CAdapted adapted(image.Ptr());
        std::vector<int> before;
        for (int by = 0; by < adapted.Binarizer->GetBlockRows(); ++by) {
            for (int bx = 0; bx < adapted.Binarizer->GetBlockColumns(); ++bx) {
                before.push_back(adapted.Binarizer->GetThreshold(32 * bx, 32 * by));
            }
        }
        EXPECT_NE(std::count(before.begin(), before.end(), 60), static_cast<long>(before.size()));
        adapted.Adapt(LObj::CRect(0, 0, w, 2), &c.Target, w, h);
        for (int by = 0, i = 0; by < adapted.Binarizer->GetBlockRows(); ++by) {
            for (int bx = 0; bx < adapted.Binarizer->GetBlockColumns(); ++bx, ++i) {
                const bool set = std::find(c.Blocks.begin(), c.Blocks.end(), std::make_pair(bx, by)) != c.Blocks.end();
                EXPECT_EQ(adapted.Binarizer->GetThreshold(32 * bx, 32 * by), set ? c.Threshold : before[i]) << bx << "," << by;
            }
        }
    }
    // No sample pixel in the target's rows: 200.
    CAdapted adapted(image.Ptr());
    const LObj::CRect target(0, 0, 32, 32);
    adapted.Adapt(LObj::CRect(0, 40, 50, 60), &target, w, h);
    EXPECT_EQ(adapted.Binarizer->GetThreshold(0, 0), 200);
    // Sample runs beyond the width are clipped: a mean of 100 still.
    CAdapted wide(image.Ptr());
    wide.Adapt(LObj::CRect(100, 0, 30000, 2), nullptr, w, h);
    EXPECT_EQ(wide.Binarizer->GetThreshold(w - 1, h - 1), 60);
}

TEST(AdaptedThresholds, SinglePrecisionRule)
{
    EXPECT_EQ(Image::AdaptedThreshold(100, 1), 60);
    EXPECT_EQ(Image::AdaptedThreshold(100 * 12345, 12345), 60);
    EXPECT_EQ(Image::AdaptedThreshold(255, 1), 153);
    EXPECT_EQ(Image::AdaptedThreshold(0, 0), 200);
    EXPECT_EQ(Image::AdaptedThreshold(7, 3), static_cast<int>(7.0f * 0.6f / 3.0f));
}
