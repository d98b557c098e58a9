// The projective transformation through the loader: right angles give exact turned or mirrored bytes with the
// mirror and rotation steps in the chain, other matrices warp with one projective step, bitonal through gray,
// the failures, and the parameters' archive.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "iprojectivetransformationparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Exercises the two ways the transformation can go: an exact move of pixels for right-angle
// matrices, and an interpolating warp for the others. Set gives the matrix and target size
// together, since both decide which way is taken, and Run then produces the image and optionally
// fills a converter chain. Exact results are compared with Remapped; warped ones are checked for
// size, colority, steps and chosen pixels. The background colour is not part of Set and stays as
// last assigned within a test.
class ProjectiveTransformation : public CTransformerTest<Image::IProjectiveTransformationParams> {
protected:
    ProjectiveTransformation()
        : CTransformerTest(L"Image.ProjectiveTransformation", L"Image.ProjectiveTransformationParams")
    {
    }
    // The matrix is row by row and takes source points to result points: element 2 is the shift in
    // x, element 5 the shift in y, and the last row gives w. The reference to an array of nine
    // makes the compiler reject any other length.
    void Set(const double (&m)[9], CSize target)
    {
        params->SetMatrix(m);
        params->SetTargetSize(target);
    }
};

// The rule is a plain function pointer, so it cannot capture anything; the source size is handed
// to it on each call instead.
CPixels Remapped(const CPixels& source, int width, int height, LObj::CPoint (*from)(int x, int y, int w, int h))
{
    CPixels result = MakePixels(source.Colority, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const LObj::CPoint p = from(x, y, source.Width, source.Height);
            for (int c = 0; c < source.Channels(); ++c) {
                result.At(x, y, c) = source.At(p.x, p.y, c);
            }
        }
    }
    return result;
}

const int Colorities[] = { Image::C_BW, Image::C_Gray, Image::C_RGB };

TEST_F(ProjectiveTransformation, RightAnglesGiveExactBytesAndTheirSteps)
{
    // W and H differ so that exchanged sides show up. They must stay compile-time constants,
    // because the braces below turn them into doubles and allow that only for constant values.
    const int W = 23, H = 14;
    struct CCase {
        const char* Name;
        double M[9];
        CSize Target;
        LObj::CPoint (*From)(int x, int y, int w, int h); // the source pixel of result pixel (x, y)
        size_t Steps;
    };
    // The matrices act on pixel edges, so the shift is H and not H - 1. For the quarter turn the
    // centre (0.5, 0.5) goes to (14 - 0.5, 0.5) = (13.5, 0.5), which is pixel (13, 0), and
    // From(13, 0) gives (0, 14 - 1 - 13) = (0, 0) again. The two cases with a negative
    // determinant, mirror and transposition, expect two steps, the pure turns one.
    const CCase cases[] = {
        { "quarter turn", { 0, -1, H, 1, 0, 0, 0, 0, 1 }, { H, W }, [](int x, int y, int, int h) { return LObj::CPoint(y, h - 1 - x); }, 1 },
        { "mirror", { -1, 0, W, 0, 1, 0, 0, 0, 1 }, { W, H }, [](int x, int y, int w, int) { return LObj::CPoint(w - 1 - x, y); }, 2 },
        { "half turn", { -1, 0, W, 0, -1, H, 0, 0, 1 }, { W, H }, [](int x, int y, int w, int h) { return LObj::CPoint(w - 1 - x, h - 1 - y); }, 1 },
        { "transposition", { 0, 1, 0, 1, 0, 0, 0, 0, 1 }, { H, W }, [](int x, int y, int, int) { return LObj::CPoint(y, x); }, 2 },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(c.M, c.Target);
        for (int colority : Colorities) {
            const auto source = MakeRandomImage(colority, W, H, 5);
            const auto chain = MakeChain();
            const CPixels out = ReadPixels(Run(source.Ptr(), chain.Ptr()).Ptr());
            EXPECT_SAME_PIXELS(out, Remapped(ReadPixels(source.Ptr()), c.Target.Width, c.Target.Height, c.From));
            EXPECT_SAME_PIXELS(ExpectStripInvariant(source.Ptr(), Runner()), out);
            const std::vector<std::string> steps = DescribeSteps(chain.Ptr());
            ASSERT_EQ(c.Steps, steps.size()) << DescribeChain(chain.Ptr());
            // A projective step here would mean that the matrix went through the warp, even if the
            // pixels happened to agree.
            EXPECT_EQ(std::string::npos, DescribeChain(chain.Ptr()).find("projective"));
            EXPECT_EQ(c.Target, chain->GetResultSize());
            // The chain moves pixels as the pixels moved.
            for (const LObj::CPoint& p : { LObj::CPoint(0, 0), LObj::CPoint(3, 5), LObj::CPoint(c.Target.Width - 1, c.Target.Height - 1) }) {
                // From and Back both lead from the result to the source, so they can be compared
                // directly. The points are result pixels, and (3, 5) lies inside both the 14 × 23
                // and the 23 × 14 target.
                EXPECT_EQ(c.From(p.x, p.y, W, H), Back(chain.Ptr(), p)) << p.x << ", " << p.y;
            }
        }
    }
}

TEST_F(ProjectiveTransformation, OtherMatricesWarpWithOneProjectiveStep)
{
    // The first two elements of the last row are not zero, so w changes across the image and this
    // is a true perspective, not just a turn or a shift.
    const double m[9] = { 0.97, -0.2, 6, 0.21, 0.98, -2, 0.001, -0.0005, 1 };
    Set(m, CSize(31, 27));
    params->SetBackgroundColor(Image::CColor::FromBGR(10, 20, 30));
    for (int colority : Colorities) {
        const auto source = MakeRandomImage(colority, 29, 25, 8);
        const CPixels whole = ExpectStripInvariant(source.Ptr(), Runner());
        EXPECT_EQ(31, whole.Width);
        EXPECT_EQ(colority, whole.Colority);
        const auto chain = MakeChain();
        Run(source.Ptr(), chain.Ptr());
        ASSERT_EQ(1u, DescribeSteps(chain.Ptr()).size());
        // Position 0 means that the description begins with the word; what follows it is left
        // open.
        EXPECT_EQ(0u, DescribeSteps(chain.Ptr())[0].find("projective"));
    }
    // The background where the source is not: the far corner of a shift by 40.
    const double shift[9] = { 1, 0, 40, 0, 1, 0, 0, 0, 1 };
    // The 29 columns of the source start at result column 40, so only columns 40 to 49 of the 50
    // show it.
    Set(shift, CSize(50, 20));
    const CPixels rgb = ReadPixels(Run(MakeRandomImage(Image::C_RGB, 29, 25, 8).Ptr()).Ptr());
    EXPECT_EQ(30, rgb.At(0, 0, 2));
    EXPECT_EQ(10, rgb.At(0, 0, 0));
    // Bitonal through gray at 127: a whole-pixel shift of a black page stays black (253), white stays white.
    params->SetBackgroundColor(Image::CColor::White());
    // The shift and the 50 × 20 target are still set. Column 45 reads source column 5, where 255
    // comes out as (255 * 255 * 255) >> 16 = 253, above the threshold; column 5 would read column
    // -35 and takes the background.
    const CPixels bw = ReadPixels(Run(MakeBWImage(CArt(25, std::string(29, '#'))).Ptr()).Ptr());
    EXPECT_EQ(1, bw.At(45, 10));
    EXPECT_EQ(0, bw.At(5, 10)); // white background outside
}

TEST_F(ProjectiveTransformation, Failures)
{
    const auto image = MakeRandomImage(Image::C_Gray, 12, 9, 1);
    CSize size;
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(12, 9), params.Ptr(), size), "projectivetransformationimpl", 108);
    // The defaults warp (-1 × -1 is not the source size) and are refused before any image is made.
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "projectivetransformationimpl", 108);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "projectivetransformationimpl", 28);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), nullptr, nullptr), "projectivetransformationimpl", 29);
    const auto other = Create<LObj::IObject>(L"Image.MirrorParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, image.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(transformer->GetResultSize(CSize(12, 9), other.Ptr(), size), "errors", 148);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(12, 9), other.Ptr()), "errors", 148);
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and there is no
    // inverse to read the source through.
    const double singular[9] = { 1, 2, 3, 2, 4, 6, 0, 0, 1 };
    Set(singular, CSize(5, 5));
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "linearalgebra", 39);
    // NaN makes comparisons false, so a test for a small determinant alone could miss it; it has
    // to fail in the same place as the singular matrix.
    const double notANumber[9] = { NAN, 0, 0, 0, 1, 0, 0, 0, 1 };
    Set(notANumber, CSize(5, 5));
    EXPECT_INTERNAL_ERROR(Run(image.Ptr()), "linearalgebra", 39);
    // Half a pixel is no exact move, so this matrix takes the warp and the stub gets as far as the
    // check on the image.
    const double shift[9] = { 1, 0, 0.5, 0, 1, 0, 0, 0, 1 };
    Set(shift, CSize(5, 5));
    const LObj::CPtr<Image::IImage> stub = new CStubImage(image.Ptr());
    EXPECT_INTERNAL_ERROR(Run(stub.Ptr()), "projectivetransformationimpl", 87);
    // The horizontal and vertical resolutions differ, and that is refused in the image info, not
    // by the transformation itself.
    const auto info = services->CreateImageInfo(9, 9, 300, 200, nullptr, nullptr);
    EXPECT_INTERNAL_ERROR(Run(services->CreateWritableGrayImage(info.Ptr()).Ptr()), "image.imageinfo", 33);
    // 1 × 1 and 1 × N sources warp, their one column repeated within half a pixel.
    const double quarter[9] = { 1, 0, 0.25, 0, 1, 0.25, 0, 0, 1 };
    Set(quarter, CSize(5, 5));
    for (const CSize& tiny : { CSize(1, 1), CSize(1, 6) }) {
        const auto source = MakeGrayImage(tiny.Width, tiny.Height, std::vector<uint8_t>(tiny.Width * tiny.Height, 200));
        // The formula gives 198, not 200: weights that sum to 255 are applied once in each
        // direction, and the shift by 16 divides by slightly more than 255 * 255.
        EXPECT_EQ((200 * 255 * 255) >> 16, ReadPixels(Run(source.Ptr()).Ptr()).At(0, 0)); // rows 192 sum to 255
    }
    // Points whose w vanishes take the background: the inverse's w is 1 - x.
    const double vanishing[9] = { 1, 0, 0, 0, 1, 0, 1, 0, 1 };
    Set(vanishing, CSize(5, 5));
    params->SetBackgroundColor(Image::CColor::Black());
    const CPixels out = ReadPixels(Run(image.Ptr()).Ptr());
    // At x = 1, w is 1 - 1 = 0 whatever the row, so no source point exists; the first and last row
    // are both looked at.
    EXPECT_EQ(255, out.At(1, 0));
    EXPECT_EQ(255, out.At(1, 4));
    // The tolerance has to stay below 1, and NaN must be turned away as well.
    for (double tolerance : { 1.0, 2.0, double(NAN) }) {
        EXPECT_INTERNAL_ERROR(params->SetTolerance(tolerance), "projectivetransformationparams", 77);
    }
}

TEST_F(ProjectiveTransformation, ParametersArchive)
{
    EXPECT_EQ(10 * DBL_EPSILON, params->GetTolerance());
    EXPECT_EQ(CSize(-1, -1), params->GetTargetSize());
    EXPECT_EQ(Image::CColor::White(), params->GetBackgroundColor());
    EXPECT_EQ(1.0, params->GetMatrix().Values[8]);
    const double m[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    Set(m, CSize(7, 8));
    params->SetTolerance(0.25);
    params->SetBackgroundColor(Image::CColor::FromBGR(1, 2, 3));
    const auto loaded = RoundTrip(params.Ptr());
    ASSERT_TRUE(loaded != nullptr);
    // Index 5 is the third element of the second row.
    EXPECT_EQ(6.0, loaded->GetMatrix().Values[5]);
    EXPECT_EQ(CSize(7, 8), loaded->GetTargetSize());
    EXPECT_EQ(0.25, loaded->GetTolerance());
    EXPECT_EQ(Image::CColor::FromBGR(1, 2, 3), loaded->GetBackgroundColor());
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // Version byte, nine doubles, two target sides, colour and tolerance, 93 bytes in all.
    ASSERT_EQ(1u + 72 + 8 + 4 + 8, bytes.size());
    // Version 0 has no tolerance: it becomes the default.
    std::vector<uint8_t> v0(bytes.begin(), bytes.end() - 8);
    v0[0] = 0;
    // The object held 0.25 before, so getting the default shows that an old archive resets the
    // tolerance and does not leave it alone.
    DeserializeBytes(loaded.Ptr(), v0);
    EXPECT_EQ(10 * DBL_EPSILON, loaded->GetTolerance());
    const double one = 1.0;
    // The tolerance is the last field, so only its eight bytes change. Loading refuses 1.0 just as
    // the setter does.
    std::memcpy(bytes.data() + bytes.size() - 8, &one, 8);
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), bytes), L"ERR_BAD_ARCHIVE", L"memory");
}

} // namespace
