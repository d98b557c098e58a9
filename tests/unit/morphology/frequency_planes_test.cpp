// The frequency transformer called directly, against its own steps done by hand: each plane (gray, or 255 minus
// each RGB channel) through a pyramid of min(k - 1, levels) levels, every level amplified, the collapse.
#include <gtest/gtest.h>
#include "morphology/frequencytransformer.h"
#include "morphology/frequencytransformerparams.h"
#include "morphology/laplacianpyramid.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Checks that the frequency transformer gives the same bytes as its steps made one by one with the
// pyramid's own calls. ByHand takes a single plane through a fresh pyramid, amplifies its levels
// with the gains and thresholds of the parameters and collapses it. The test sends a gray and an
// RGB image through one transformer in both modes; for RGB the planes are split, complemented and
// joined again around ByHand. Both sides read the same parameter object, so it must be filled
// before either runs.
CPixels ByHand(const CPixels& plane, const Image::IFrequencyTransformerParams* params)
{
    // The 5 is k - 1 for the 61 x 40 images of this test: 2^5 = 32 is below the smaller side 40
    // and 2^6 = 64 is not, so k = 6. Images of another size may need another bound.
    Image::CLaplacianPyramid pyramid(ImageFromPixels(plane).Ptr(), std::min(5, params->GetLevelCount()));
    for (int l = 0; l < pyramid.GetLevelCount(); ++l) {
        if (params->GetMode() == 0) {
            pyramid.AmplifyLevel(params->GetLevelGain(l), l, params->GetLevelThreshold(l));
        } else {
            pyramid.AmplifyLevelAuto(params->GetLevelGain(l), l, params->GetLevelThreshold(l));
        }
    }
    return ReadPixels(pyramid.Collapse().Ptr());
}

} // namespace

TEST(FrequencyPlanes, EachPlaneThroughItsPyramid)
{
    const LObj::CPtr<Image::CFrequencyTransformerParams> params = new Image::CFrequencyTransformerParams();
    Image::CFrequencyTransformer transformer;
    const double gains[] = { 2.0, 0.5, 1.5, 0.8 };
    for (int mode : { 0, 1 }) {
        params->SetMode(mode);
        for (int l = 0; l < 4; ++l) {
            params->SetLevelGain(gains[l], l);
            params->SetLevelThreshold(l, l);
        }
        // 61 x 40: k = 6, so all four levels.
        const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 61, 40, 3);
        LObj::CPtr<Image::IImage> result;
        transformer.Transform(result, gray.Ptr(), params.Ptr(), nullptr);
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), ByHand(ReadPixels(gray.Ptr()), params.Ptr()));

        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 61, 40, 4);
        transformer.Transform(result, rgb.Ptr(), params.Ptr(), nullptr);
        const CPixels source = ReadPixels(rgb.Ptr());
        CPixels expected = source;
        for (int c = 0; c < 3; ++c) {
            CPixels plane = MakePixels(1, 61, 40);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 61; ++x) {
                    plane.At(x, y) = static_cast<uint8_t>(255 - source.At(x, y, c));
                }
            }
            const CPixels done = ByHand(plane, params.Ptr());
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 61; ++x) {
                    // The plane went in complemented, so the result is complemented back; both
                    // differences stay in 0 ... 255 and the casts lose nothing.
                    expected.At(x, y, c) = static_cast<uint8_t>(255 - done.At(x, y));
                }
            }
        }
        EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
    }
}
