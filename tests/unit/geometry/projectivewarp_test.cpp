// The projective transformation's tables, its warp against a per-pixel reference of the formulas, and the
// right-angle test.
#include <cfloat>
#include <cmath>
#include <crt/crt.h>
#include <gtest/gtest.h>
#include "geometry/projectivetransformationimpl.h"
#include "geometry/projectivetransformationparams.h"
#include "math/linearalgebra.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Compares the projective warp with a plain per-pixel evaluation that reads its weights from the
// same tables object, which is built on the first call and shared by the tests. As both sides
// depend on those tables, the weights and clip values are also checked against literal numbers,
// and a white image fixes a few absolute results. Matrices are written from source to result and
// inverted before a warp, because the warp walks the result and looks up the source. The
// right-angle cases pass the forward matrix as it is.
const Image::CProjectiveTables& Tables()
{
    static const Image::CProjectiveTables tables;
    return tables;
}

TEST(ProjectiveWarpTest, WeightAndClipTables)
{
    struct CRow {
        int P;
        int W[4];
    };
    const CRow rows[] = { { 0, { 21, 213, 21, 0 } }, { 1, { 21, 213, 22, 0 } }, { 64, { -9, 192, 78, -6 } },
        { 128, { -13, 141, 141, -13 } }, { 192, { -6, 78, 192, -9 } }, { 255, { 0, 22, 213, 21 } } };
    for (const CRow& row : rows) {
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(row.W[t], Tables().Weights(row.P)[t]) << "row " << row.P << " tap " << t;
        }
    }
    // Row 256 is needed too: for a tiny negative coordinate such as -1e-17, floor gives -1 and the
    // difference rounds to exactly 1.0, so the index becomes 256. The sums may miss 256 by one
    // because the weights are whole numbers: row 0 gives 21 + 213 + 21 = 255.
    for (int p = 0; p <= 256; ++p) {
        const int32_t* w = Tables().Weights(p);
        const int sum = w[0] + w[1] + w[2] + w[3];
        EXPECT_TRUE(sum >= 255 && sum <= 257) << p;
    }
    // Clip() points into the table, not at its start, so negative indices down to -256 are valid
    // and give 0.
    const uint8_t* clip = Tables().Clip();
    EXPECT_EQ(0, clip[-256]);
    EXPECT_EQ(0, clip[0]);
    EXPECT_EQ(77, clip[77]);
    EXPECT_EQ(255, clip[511]);
}

// The formulas, pixel by pixel.
CPixels ReferenceWarp(const CPixels& source, const double q[9], int width, int height, const std::vector<uint8_t>& background)
{
    CPixels result = MakePixels(source.Colority, width, height);
    const int channels = source.Channels();
    for (int y = 0; y < height; ++y) {
        // These are the terms that stay constant along a row. Keep this grouping: another order of
        // additions can round differently and move a sample to a neighbouring weight row.
        const double X0 = q[1] * y + q[2], Y0 = q[4] * y + q[5], W0 = q[7] * y + q[8];
        for (int x = 0; x < width; ++x) {
            const double w = q[6] * x + W0;
            // Where w is nearly zero, 1 / w below may be infinite or NaN, but the pixel is already
            // marked as outside and takes the background.
            bool inside = std::fabs(w) >= DBL_EPSILON;
            const double sx = (q[0] * x + X0) * (1 / w), sy = (q[3] * x + Y0) * (1 / w);
            // Keeps the coordinates within int range before the casts below; NaN fails these
            // comparisons as well.
            inside = inside && sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0;
            if (inside) {
                // Halves round away from zero, so -0.5 becomes -1 and is outside, while -0.25
                // becomes 0 and is inside. On the far side of an 8 pixel row 7.49 is inside and
                // 7.5 is not.
                const double nx = std::round(sx), ny = std::round(sy);
                inside = nx >= 0 && nx < source.Width && ny >= 0 && ny < source.Height;
            }
            for (int c = 0; c < channels; ++c) {
                if (!inside) {
                    result.At(x, y, c) = background[c];
                    continue;
                }
                const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
                // The fraction is cut to 1/256 steps: sx = 2.5 gives ix = 2 and weight row 128.
                const int32_t* wx = Tables().Weights(static_cast<int>((sx - ix) * 256));
                const int32_t* wy = Tables().Weights(static_cast<int>((sy - iy) * 256));
                int sum = 0;
                for (int k = 0; k < 4; ++k) {
                    // The four taps start one row before iy, and rows beyond the image repeat the
                    // border. For iy = -1 the taps -2, -1, 0, 1 read rows 0, 0, 0, 1 if there are
                    // at least two rows.
                    const int row = std::min(std::max(iy - 1 + k, 0), source.Height - 1);
                    int inner = 0;
                    for (int j = 0; j < 4; ++j) {
                        inner += wx[j] * source.At(std::min(std::max(ix - 1 + j, 0), source.Width - 1), row, c);
                    }
                    sum += wy[k] * inner;
                }
                // Each direction scales by about 256, so both together are undone by 16 bits.
                sum >>= 16;
                // The negative outer weights can push the sum below 0 or above 255 next to sharp
                // edges; without the clamp the cast would wrap around.
                result.At(x, y, c) = static_cast<uint8_t>(std::min(std::max(sum, 0), 255));
            }
        }
    }
    return result;
}

struct CMatrixCase {
    const char* Name;
    double M[9]; // source to result
};

// The last matrix has w = 1 - 0.1 * x, which is zero at source column 10, inside the sources 17
// and 40 pixels wide.
const CMatrixCase matrices[] = {
    { "whole-pixel translation", { 1, 0, 3, 0, 1, -2, 0, 0, 1 } },
    { "half-pixel translation", { 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1 } },
    { "rotation", { 0.9659258262890683, -0.25881904510252074, 4, 0.25881904510252074, 0.9659258262890683, -3, 0, 0, 1 } },
    { "perspective", { 1.1, 0.05, -2, -0.03, 0.95, 1.5, 0.004, -0.003, 1 } },
    { "enlarging", { 2.5, 0, -1, 0, 2.5, -1, 0, 0, 1 } },
    { "vanishing line inside", { 1, 0, 0, 0, 1, 0, -0.1, 0, 1 } },
};

TEST(ProjectiveWarpTest, WarpMatchesTheFormulasByteForByte)
{
    // With a side of 1 all four taps of that direction fall on the same pixel, and with a side of
    // 2 the border is always involved.
    const CSize sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 2 }, { 17, 13 }, { 40, 31 } };
    for (const CMatrixCase& m : matrices) {
        SCOPED_TRACE(m.Name);
        double q[9];
        // Both the warp and the reference expect the map from result to source.
        Image::Invert3x3Matrix(q, m.M);
        for (const CSize& size : sizes) {
            for (int colority : { Image::C_Gray, Image::C_RGB }) {
                const auto source = MakeRandomImage(colority, size.Width, size.Height, 9);
                // The fill must equal the background passed to the warp below. Its three RGB
                // values differ, so swapped channels would show.
                const std::vector<uint8_t> fill = colority == Image::C_Gray ? std::vector<uint8_t>{ 77 }
                                                                             : std::vector<uint8_t>{ 1, 2, 3 };
                // The result is larger than the source, and the translations leave some of its
                // pixels without a source, so the background is compared as well.
                const int width = size.Width + 5, height = size.Height + 3;
                const auto result = colority == Image::C_Gray ? Services()->CreateWritableGrayImage(width, height, 300)
                                                               : Services()->CreateWritableRGBImage(width, height, 300);
                if (colority == Image::C_Gray) {
                    Image::WarpProjectiveGray(source.Ptr(), result.Ptr(), 77, q, Tables());
                } else {
                    Image::WarpProjectiveRGB(source.Ptr(), result.Ptr(), { 1, 2, 3 }, q, Tables());
                }
                EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), ReferenceWarp(ReadPixels(source.Ptr()), q, width, height, fill));
            }
        }
    }
}

TEST(ProjectiveWarpTest, UniformWhiteUnderTranslations)
{
    const auto source = MakeGrayImage(8, 8, std::vector<uint8_t>(64, 255));
    // Whole pixels: weight rows 0 sum to 255, so 255 · 255 · 255 >> 16 = 253; half pixels: rows 128 sum to 256.
    // The corner pixel samples (-shift, -shift): within half a pixel outside the border repeats, from -0.5 on
    // it is the background.
    struct CCase {
        double Shift;
        uint8_t Inside, Corner;
    };
    // With a shift of 0.25, pixel 4 samples 3.75 and picks weight row 192, whose sum is 255 as in
    // row 0, hence 253 again. The corner samples -0.25, which rounds to 0 and so counts as inside.
    for (const CCase& c : { CCase{ 1.0, 253, 0 }, CCase{ 0.5, 255, 0 }, CCase{ 0.25, 253, 253 } }) {
        const double m[9] = { 1, 0, c.Shift, 0, 1, c.Shift, 0, 0, 1 };
        double q[9];
        Image::Invert3x3Matrix(q, m);
        const auto result = Services()->CreateWritableGrayImage(8, 8, 300);
        Image::WarpProjectiveGray(source.Ptr(), result.Ptr(), 0, q, Tables());
        EXPECT_EQ(c.Inside, ReadPixels(result.Ptr()).At(4, 4)) << c.Shift;
        EXPECT_EQ(c.Corner, ReadPixels(result.Ptr()).At(0, 0)) << c.Shift;
    }
    // A source without columns has no border pixel to repeat, so the warp must refuse it even
    // though the result is not empty.
    const auto empty = Services()->CreateWritableGrayImage(0, 3, 300);
    const auto result = Services()->CreateWritableGrayImage(2, 2, 300);
    const double identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    EXPECT_INTERNAL_ERROR(Image::WarpProjectiveGray(empty.Ptr(), result.Ptr(), 0, identity, Tables()),
        "projectivetransformationimpl", 17);
}

TEST(ProjectiveWarpTest, RightAngleMapping)
{
    // The sides differ, so a quarter turn fits only a target with swapped sides.
    const int W = 30, H = 20;
    struct CCase {
        const char* Name;
        double M[9];
        CSize Target;
        double Tolerance;
        bool Found;
        int Angle;
        // The mirror comes before the turn. For the transposition, x becomes W - x, and the turn
        // by 270 then takes (W - x, y) to (y, x).
        bool Mirror;
    };
    const double off = 1e-9;
    // Coordinates refer to pixel edges, so a mirror maps x to W - x, not to W - 1 - x. In the
    // vanishing corner case w = x / W is zero at x = 0.
    const CCase cases[] = {
        { "identity", { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, { W, H }, 0, true, 0, false },
        { "quarter turn", { 0, -1, H, 1, 0, 0, 0, 0, 1 }, { H, W }, 0, true, 90, false },
        { "quarter turn, other size", { 0, -1, H, 1, 0, 0, 0, 0, 1 }, { W, H }, 0, false, 0, false },
        { "half turn", { -1, 0, W, 0, -1, H, 0, 0, 1 }, { W, H }, 0, true, 180, false },
        { "three quarters", { 0, 1, 0, -1, 0, W, 0, 0, 1 }, { H, W }, 0, true, 270, false },
        { "mirror", { -1, 0, W, 0, 1, 0, 0, 0, 1 }, { W, H }, 0, true, 0, true },
        { "mirror then half turn", { 1, 0, 0, 0, -1, H, 0, 0, 1 }, { W, H }, 0, true, 180, true },
        { "transposition", { 0, 1, 0, 1, 0, 0, 0, 0, 1 }, { H, W }, 0, true, 270, true },
        { "off by 1e-9", { 1, 0, off, 0, 1, off, 0, 0, 1 }, { W, H }, 10 * DBL_EPSILON, false, 0, false },
        { "off by 1e-9, tolerance 0.5", { 1, 0, off, 0, 1, off, 0, 0, 1 }, { W, H }, 0.5, true, 0, false },
        { "scaling", { 2, 0, 0, 0, 2, 0, 0, 0, 1 }, { W, H }, 0, false, 0, false },
        { "vanishing corner", { 1, 0, 0, 0, 1, 0, 1.0 / W, 0, 0 }, { W, H }, 0, false, 0, false },
        { "not a number", { NAN, 0, 0, 0, 1, 0, 0, 0, 1 }, { W, H }, 0, false, 0, false },
    };
    const LObj::CPtr<Image::CProjectiveTransformationParams> params = new Image::CProjectiveTransformationParams();
    for (const CCase& c : cases) {
        params->SetMatrix(c.M);
        params->SetTargetSize(c.Target);
        params->SetTolerance(c.Tolerance);
        int angle = -1;
        bool mirror = false;
        ASSERT_EQ(c.Found, Image::FindRightAngleMapping(params.Ptr(), CSize(W, H), angle, mirror)) << c.Name;
        // The angle and mirror are compared only when a mapping is expected.
        if (c.Found) {
            EXPECT_EQ(c.Angle, angle) << c.Name;
            EXPECT_EQ(c.Mirror, mirror) << c.Name;
        }
    }
}

} // namespace
