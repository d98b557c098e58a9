// The sigma filter's planes: both roads of the plane filter against a brute-force window filter, the noise
// rule of the bands as a table, the luma/chroma split against its formulas on odd and even sizes.
#include <gtest/gtest.h>
#include "smoothing/sigmafilterplane.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Slow but plain: each pixel becomes the mean of those window pixels whose value is close to its
// own. Values are compared and summed as 64 bins of four levels, so the result depends on the bins
// and not on the exact bytes.
CPixels BruteForce(const CPixels& s, int r, int t)
{
    CPixels out = s;
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            // For v = 100 and t = 9 the bins run from 91 >> 2 = 22 to 109 >> 2 = 27, which lets in
            // values 88 to 111. The pixel's own bin is always inside the range, so n is at least 1
            // and the division below is defined.
            const int v = s.At(x, y), lo = std::max(v - t, 0) >> 2, hi = std::min(v + t, 255) >> 2;
            int n = 0, sum = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    // Outside the image the nearest edge pixel is repeated and counted each time,
                    // so the window always has (2r + 1) squared samples.
                    const int b = s.At(std::clamp(x + dx, 0, s.Width - 1), std::clamp(y + dy, 0, s.Height - 1)) >> 2;
                    if (b >= lo && b <= hi) {
                        ++n;
                        sum += b;
                    }
                }
            }
            // Four turns bins back into levels, and n / 2 rounds: bins 22, 25 and 25 give (1 +
            // 288) / 3 = 96. The top bin gives 252, so a flat white area comes out as 252.
            out.At(x, y) = uint8_t((n / 2 + 4 * sum) / n);
        }
    }
    return out;
}

} // namespace

TEST(SigmaFilterPlane, BothRoadsAgainstTheWindowReference)
{
    const LObj::CPtr<Image::IImage> plane = MakeRandomImage(Image::C_Gray, 37, 23, 6);
    const CPixels source = ReadPixels(plane.Ptr());
    // Radii 25 and 50 make windows larger than the whole 37 by 23 plane, so every window is
    // clamped on some side.
    for (int r : { 1, 2, 7, 25, 50 }) {
        for (int t : { 1, 9, 40 }) {
            SCOPED_TRACE(::testing::Message() << "radius " << r << ", threshold " << t);
            const CPixels expected = BruteForce(source, r, t);
            LObj::CPtr<Image::IImage> lanes, scalar;
            Image::ApplySigmaFilterToPlane(lanes, plane.Ptr(), r, t);
            Image::ApplySigmaFilterToPlaneScalar(scalar, plane.Ptr(), r, t);
            EXPECT_SAME_PIXELS(ReadPixels(lanes.Ptr()), expected);
            EXPECT_SAME_PIXELS(ReadPixels(scalar.Ptr()), expected);
        }
    }
    // A threshold below 1 gives the plane itself.
    LObj::CPtr<Image::IImage> same;
    Image::ApplySigmaFilterToPlane(same, plane.Ptr(), 3, 0);
    // The pointers are compared because no filtering may happen: even at threshold 0 the binning
    // would turn 101 into 100.
    EXPECT_EQ(same.Ptr(), plane.Ptr());
    // One column wide, so all nine columns of the window clamp to the same pixels.
    const LObj::CPtr<Image::IImage> tall = MakeRandomImage(Image::C_Gray, 1, 30, 2);
    LObj::CPtr<Image::IImage> column;
    Image::ApplySigmaFilterToPlane(column, tall.Ptr(), 4, 20);
    EXPECT_SAME_PIXELS(ReadPixels(column.Ptr()), BruteForce(ReadPixels(tall.Ptr()), 4, 20));
}

TEST(SigmaFilterPlane, NoiseRuleOfTheBands)
{
    // In the third case the two bands at either end, the values -1 and 0, and also 7 and 6.5 stay
    // out of the mean. The last two cases mark the upper limit: a lone 12 is still used, while
    // middle bands of 13 and more fall back to 1.
    const struct {
        std::vector<double> Bands;
        double Expected;
    } cases[] = {
        { std::vector<double>(16, -1.0), 1.0 },
        { std::vector<double>(16, 0.0), 1.0 },
        { { 9, 9, 2, 3, 4, 7, -1, 0, 2.5, 6.5, 5, 5, 5, 5, 9, 9 }, (2 + 3 + 4 + 2.5 + 5 + 5 + 5 + 5) / 8.0 },
        { { 0, 0, 13, 14, 20, 30, 13, 13, 13, 13, 13, 13, 13, 13, 0, 0 }, 1.0 },
        { { 50, 50, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 12, -1, 50, 50 }, 12.0 },
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Image::NoiseLevelOfBands(c.Bands.data()), c.Expected);
    }
}

TEST(SigmaFilterPlane, SplitFollowsItsFormulasOnOddAndEvenSizes)
{
    for (const CSize& size : { CSize(7, 5), CSize(8, 6), CSize(1, 1), CSize(2, 2), CSize(5, 8) }) {
        SCOPED_TRACE(::testing::Message() << size.Width << "x" << size.Height);
        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, size.Width, size.Height, 3);
        const CPixels p = ReadPixels(rgb.Ptr());
        // Cell 0 covers a single pixel and the others up to two, so 7 columns make 4 cells and 8
        // columns make 5, the last holding only column 7.
        const int w = size.Width, h = size.Height, cw = w / 2 + 1, ch = h / 2 + 1;
        const LObj::CPtr<Image::IImage> y = Services()->CreateWritableGrayImage(w, h, 0, 4);
        const LObj::CPtr<Image::IImage> cb = Services()->CreateWritableGrayImage(cw, ch, 0, 4);
        const LObj::CPtr<Image::IImage> cr = Services()->CreateWritableGrayImage(cw, ch, 0, 4);
        Image::SplitToLumaAndChroma(rgb.Ptr(), y.Ptr(), cb.Ptr(), cr.Ptr());
        CPixels ey = MakePixels(Image::C_Gray, w, h), ecb = MakePixels(Image::C_Gray, cw, ch), ecr = ecb;
        // Cell k holds pixels {0} for k = 0 and {2k - 1, 2k} inside the image otherwise.
        const auto cell = [](int k, int n) {
            std::vector<int> members;
            for (int i : { 2 * k - 1, 2 * k }) {
                if (k == 0 ? i == 0 : (i >= 1 && i < n)) {
                    members.push_back(i);
                }
            }
            return members;
        };
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                // The weights add up to 32768, so white gives 255 before the inversion and 0 after
                // it, and black gives 255.
                ey.At(i, j) = uint8_t(255 - ((3735 * p.At(i, j, 0) + 19235 * p.At(i, j, 1) + 9798 * p.At(i, j, 2) + 16384) >> 15));
            }
        }
        for (int cj = 0; cj < ch; ++cj) {
            for (int ci = 0; ci < cw; ++ci) {
                int sb = 0, sr = 0, n = 0;
                for (int j : cell(cj, h)) {
                    for (int i : cell(ci, w)) {
                        // The weights cancel on gray, leaving 4210687 >> 15 = 128. The extremes
                        // are 32767 and 8388607, which shift to 0 and 255, so no clamping is
                        // needed.
                        sb += (16384 * p.At(i, j, 0) - 10855 * p.At(i, j, 1) - 5529 * p.At(i, j, 2) + 4210687) >> 15;
                        sr += (16384 * p.At(i, j, 2) - 13720 * p.At(i, j, 1) - 2664 * p.At(i, j, 0) + 4210687) >> 15;
                        ++n;
                    }
                }
                if (n > 0) {
                    // Chroma is rounded per pixel first and then averaged over the cell's 1, 2 or
                    // 4 pixels, with halves going up: a sum of 514 over four gives 129. Averaging
                    // before the shift could give other bytes.
                    ecb.At(ci, cj) = uint8_t((sb + n / 2) / n);
                    ecr.At(ci, cj) = uint8_t((sr + n / 2) / n);
                }
            }
        }
        EXPECT_SAME_PIXELS(ReadPixels(y.Ptr()), ey);
        EXPECT_SAME_PIXELS(ReadPixels(cb.Ptr()), ecb);
        EXPECT_SAME_PIXELS(ReadPixels(cr.Ptr()), ecr);
    }
}
