// Perspective removal and the projective transformation through their real roads (transformer by name), on
// the photographed page's corners (120, 80), (2380, 160), (60, 3420), (2440, 3380) onto 2300 × 3300: beside
// OpenCV's perspective warps (bilinear for the removal, bicubic for the projective warp) and Leptonica's
// projective warps; the quarter turn and the mirror matrices beside the direct turns and flips.
#include <algorithm>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "imirrorparams.h"
#include "iperspectiveremovalparams.h"
#include "iprojectivetransformationparams.h"

namespace {

using Bench::CBytes;

// Maps a fixed quadrangle of the page onto a fixed rectangle with the module's named transformers
// and with OpenCV and Leptonica, and times and compares the results. The corner and target tables
// are the one source of geometry: the removal gets the corners themselves, while the projective
// warp and OpenCV share the matrix solved from them. Parameters and matrix are built on first use
// and kept, so repeated runs pay only for the transformation. Before a check, results are brought
// to one form: gray ink is inverted to brightness, and Leptonica's wider images are cut to the
// target window.
const int TargetWidth = 2300;
const int TargetHeight = 3300;
// Top-left, top-right, bottom-left, bottom-right: row by row, not around the outline. Targets
// follows the same order, because points are paired by index.
const LObj::CPoint Corners[4] = { { 120, 80 }, { 2380, 160 }, { 60, 3420 }, { 2440, 3380 } };
const cv::Point2f Targets[4] = { { 0, 0 }, { TargetWidth, 0 }, { 0, TargetHeight }, { TargetWidth, TargetHeight } };

// The matrix leads from page to target, as a 3 x 3 mat of doubles, which the element access in
// WarpParams depends on.
const cv::Mat& PageToTarget()
{
    static const cv::Mat transform = [] {
        std::vector<cv::Point2f> from, to;
        for (int k = 0; k < 4; ++k) {
            from.emplace_back(static_cast<float>(Corners[k].x), static_cast<float>(Corners[k].y));
            to.push_back(Targets[k]);
        }
        return cv::getPerspectiveTransform(from, to);
    }();
    return transform;
}

// Takes the four corners and the target size instead of a matrix. The white background matches the
// white that both peers bring in outside the page, so uncovered pixels do not count as
// differences.
const LObj::IObject* RemovalParams()
{
    static const LObj::CPtr<Image::IPerspectiveRemovalParams> params = [] {
        auto p = Bench::Create<Image::IPerspectiveRemovalParams>(L"Image.PerspectiveRemovalParams");
        p->SetTopLeftPoint(Corners[0]);
        p->SetTopRightPoint(Corners[1]);
        p->SetBottomLeftPoint(Corners[2]);
        p->SetBottomRightPoint(Corners[3]);
        p->SetKeepCorners(true);
        p->SetTargetSize(CSize(TargetWidth, TargetHeight));
        p->SetBackgroundColor(Image::CColor::White());
        return p;
    }();
    return params.Ptr();
}

// The nine values are row by row and map source to target, the same direction as PageToTarget. The
// array reference refuses a matrix of any other length at compile time.
LObj::CPtr<Image::IProjectiveTransformationParams> ProjectiveParams(const double (&m)[9], CSize target)
{
    auto p = Bench::Create<Image::IProjectiveTransformationParams>(L"Image.ProjectiveTransformationParams");
    p->SetMatrix(m);
    p->SetTargetSize(target);
    return p;
}

const LObj::IObject* WarpParams()
{
    static const LObj::CPtr<Image::IProjectiveTransformationParams> params = [] {
        double m[9];
        for (int k = 0; k < 9; ++k) {
            // Flattens the matrix row by row: k = 5 reads row 1, column 2.
            m[k] = PageToTarget().at<double>(k / 3, k % 3);
        }
        return ProjectiveParams(m, CSize(TargetWidth, TargetHeight));
    }();
    return params.Ptr();
}

const LObj::IObject* QuarterTurnParams()
{
    // Sends (x, y) to (height - y, x), a clockwise turn, so the target's sides are swapped. The
    // pixel centre (0.5, 0.5) lands on (height - 0.5, 0.5), the centre of the last pixel in the
    // first row; that is why the offset is the height and not the height less 1.
    static const double m[9] = { 0, -1, Bench::PageHeight, 1, 0, 0, 0, 0, 1 };
    static const auto params = ProjectiveParams(m, CSize(Bench::PageHeight, Bench::PageWidth));
    return params.Ptr();
}

const LObj::IObject* MirrorMatrixParams()
{
    // Sends x to width - x and leaves y alone. The centre of the first pixel, 0.5, goes to width -
    // 0.5, the centre of the last one.
    static const double m[9] = { -1, 0, Bench::PageWidth, 0, 1, 0, 0, 0, 1 };
    static const auto params = ProjectiveParams(m, CSize(Bench::PageWidth, Bench::PageHeight));
    return params.Ptr();
}

// Parameters of the direct rotation, timed beside the matrix form of the quarter turn; the check
// there reads the matrix result only.
const LObj::IObject* RotationParams()
{
    static const auto params = [] {
        auto p = Bench::Create<Image::IImageRotationParams>(L"Image.RotationParams");
        p->SetAngle(LObj::rational(int64_t{ 90 }));
        p->SetBackgroundColor(Image::CColor::White());
        return p;
    }();
    return params.Ptr();
}

const LObj::IObject* MirrorParams()
{
    static const auto params = [] {
        auto p = Bench::Create<Image::IMirrorParams>(L"Image.MirrorParams");
        p->SetDirection(0);
        return p;
    }();
    return params.Ptr();
}

// Returns a new point array owned by the caller. LeptonicaWarp keeps its two for the life of the
// program.
PTA* Pta(bool target)
{
    PTA* pta = ptaCreate(4);
    for (int k = 0; k < 4; ++k) {
        if (target) {
            ptaAddPt(pta, Targets[k].x, Targets[k].y);
        } else {
            ptaAddPt(pta, Corners[k].x, Corners[k].y);
        }
    }
    return pta;
}

PIX* LeptonicaWarp(PIX* page, bool sampled)
{
    // Leptonica takes the target points before the source points; swapping them would warp the
    // opposite way. The sampled form picks one source pixel for each target pixel, so a 1 bpp page
    // stays 1 bpp. The caller destroys the returned image.
    static PTA* source = Pta(false);
    static PTA* target = Pta(true);
    return sampled ? pixProjectiveSampledPta(page, target, source, L_BRING_IN_WHITE)
                   : pixProjectivePta(page, target, source, L_BRING_IN_WHITE);
}

cv::Mat OpenCVWarp(const cv::Mat& page, int interpolation)
{
    cv::Mat out;
    // Without the inverse-map flag OpenCV inverts the page-to-target matrix itself before it looks
    // up source pixels.
    cv::warpPerspective(page, out, PageToTarget(), cv::Size(TargetWidth, TargetHeight), interpolation, cv::BORDER_CONSTANT,
        cv::Scalar::all(255));
    return out;
}

// Bytes of the first 2300 × 3300 pixels of a wider result (Leptonica keeps the source's size).
CBytes Window(const CBytes& bytes, int width, int channels)
{
    CBytes window;
    window.reserve(static_cast<size_t>(TargetWidth) * TargetHeight * channels);
    for (int y = 0; y < TargetHeight; ++y) {
        // Rows are packed without padding, so row 2 of an RGB image 2480 wide starts at byte 2 *
        // 2480 * 3 = 14880. The source must be at least as wide and as high as the target, or the
        // copy would run past its row or the buffer.
        const auto row = bytes.begin() + static_cast<long>(y) * width * channels;
        window.insert(window.end(), row, row + TargetWidth * channels);
    }
    return window;
}

// Takes ownership of the image and destroys it, so the width is read first and the caller must not
// use the pointer again.
CBytes LeptonicaBytes(PIX* pix, int channels)
{
    const CBytes bytes = Bench::Bytes(pix);
    const int width = pixGetWidth(pix);
    pixDestroy(&pix);
    return Window(bytes, width, channels);
}

// Rounding, kernels (Mitchell–Netravali against a = -0.75) and fraction steps differ: sharp text edges may differ
// much at a few pixels; the page as a whole must agree: at most 1 byte in 100 beyond the tolerance.
std::string Loose(const CBytes& ours, const CBytes& theirs, int tolerance)
{
    // The loop indexes both buffers by the size of ours, so unequal sizes have to leave here.
    if (ours.size() != theirs.size()) {
        return "sizes differ: " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size());
    }
    size_t large = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        large += std::abs(ours[i] - theirs[i]) > tolerance ? 1 : 0;
    }
    // An empty string means agreement. A gray result has 2300 * 3300 = 7590000 bytes, so up to
    // 75900 may exceed the tolerance; an RGB one has three times as many of each.
    return large * 100 > ours.size() ? std::to_string(large) + " of " + std::to_string(ours.size()) + " bytes differ by more than "
            + std::to_string(tolerance)
                                     : "";
}

// Gray bytes of ours are ink: brightness for the others.
CBytes Ours(const wchar_t* transformer, const Image::IImage* page, const LObj::IObject* params)
{
    // The source page's colority decides on the inversion, which relies on the transformer
    // returning a gray result for a gray page.
    const CBytes bytes = Bench::Bytes(Bench::RunByName(transformer, page, params).Ptr());
    return page->GetColority() == Image::C_Gray ? Bench::Inverted(bytes) : bytes;
}

// Page, mats and parameters come in as functions, so nothing is loaded or built while the
// comparison is being registered. The lambdas capture by value because they outlive this call.
Bench::CComparison Warp(const char* operation, const wchar_t* transformer, const LObj::IObject* (*params)(),
    const Image::IImage* (*page)(), const cv::Mat& (*mat)(), PIX* (*pix)(), int interpolation, int tolerance)
{
    // Compares the function's address, not an image, so no page is needed; any page function other
    // than RGBPage counts as one channel.
    const int channels = page == Bench::RGBPage ? 3 : 1;
    return Bench::CComparison(operation)
        .Requires(transformer)
        .Ours([=] { Bench::ReadEveryRow(Bench::RunByName(transformer, page(), params()).Ptr()); })
        .Theirs("opencv", [=] { OpenCVWarp(mat(), interpolation); })
        .Theirs("leptonica", [=] { PIX* out = LeptonicaWarp(pix(), false); pixDestroy(&out); })
        .Check([=] { return Loose(Ours(transformer, page(), params()), Bench::Bytes(OpenCVWarp(mat(), interpolation)), tolerance); })
        .Check([=] { return Loose(Ours(transformer, page(), params()), LeptonicaBytes(LeptonicaWarp(pix(), false), channels), tolerance); });
}

// Registration happens as the initialiser of this constant. The && chain stops at the first Add
// that returns false, and the comparisons after it are then not registered.
const bool registered =
    Bench::Add(Warp("gray_perspective_removal", L"Image.PerspectiveRemovalTransformer", RemovalParams, Bench::GrayPage,
        Bench::GrayMat, Bench::GrayPix, cv::INTER_LINEAR, 48))
    && Bench::Add(Warp("rgb_perspective_removal", L"Image.PerspectiveRemovalTransformer", RemovalParams, Bench::RGBPage,
        Bench::RGBMat, Bench::RGBPix, cv::INTER_LINEAR, 48))
    && Bench::Add(Bench::CComparison("bw_perspective_removal")
                      .Requires(L"Image.PerspectiveRemovalTransformer")
                      .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.PerspectiveRemovalTransformer", Bench::BWPage(), RemovalParams()).Ptr()); })
                      .Theirs("leptonica", [] { PIX* out = LeptonicaWarp(Bench::BWPix(), true); pixDestroy(&out); })
                      .Check([] {
                          // Both sides are used as Bytes gives them, without inversion. With
                          // tolerance 0 any unequal byte counts as a difference, but Loose still
                          // accepts up to 1 in 100 of them, which leaves room for edge pixels
                          // sampled from a neighbour.
                          return Loose(Bench::Bytes(Bench::RunByName(L"Image.PerspectiveRemovalTransformer", Bench::BWPage(), RemovalParams()).Ptr()),
                              LeptonicaBytes(LeptonicaWarp(Bench::BWPix(), true), 1), 0);
                      }))
    && Bench::Add(Warp("gray_projective_warp", L"Image.ProjectiveTransformation", WarpParams, Bench::GrayPage,
        Bench::GrayMat, Bench::GrayPix, cv::INTER_CUBIC, 48))
    && Bench::Add(Warp("rgb_projective_warp", L"Image.ProjectiveTransformation", WarpParams, Bench::RGBPage,
        Bench::RGBMat, Bench::RGBPix, cv::INTER_CUBIC, 48))
    && Bench::Add(Bench::CComparison("gray_projective_quarter_turn")
                      .Requires(L"Image.ProjectiveTransformation")
                      .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.ProjectiveTransformation", Bench::GrayPage(), QuarterTurnParams()).Ptr()); })
                      .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.RotationalImageTransformer", Bench::GrayPage(), RotationParams()).Ptr()); },
                          "tessel-rotation")
                      .Theirs("opencv", [] { cv::Mat out; cv::rotate(Bench::GrayMat(), out, cv::ROTATE_90_CLOCKWISE); })
                      .Theirs("leptonica", [] { PIX* out = pixRotateOrth(Bench::GrayPix(), 1); pixDestroy(&out); })
                      .Check([] {
                          // A quarter turn moves whole pixels and needs no interpolation, so the
                          // result is held to Differences instead of the allowance in Loose.
                          cv::Mat out;
                          cv::rotate(Bench::GrayMat(), out, cv::ROTATE_90_CLOCKWISE);
                          return Bench::Differences(Ours(L"Image.ProjectiveTransformation", Bench::GrayPage(), QuarterTurnParams()), Bench::Bytes(out));
                      }))
    && Bench::Add(Bench::CComparison("gray_projective_mirror")
                      .Requires(L"Image.ProjectiveTransformation")
                      .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.ProjectiveTransformation", Bench::GrayPage(), MirrorMatrixParams()).Ptr()); })
                      .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.MirrorTransformer", Bench::GrayPage(), MirrorParams()).Ptr()); },
                          "tessel-mirror")
                      .Theirs("opencv", [] { cv::Mat out; cv::flip(Bench::GrayMat(), out, 1); })
                      .Theirs("leptonica", [] { PIX* out = pixFlipLR(nullptr, Bench::GrayPix()); pixDestroy(&out); })
                      .Check([] {
                          cv::Mat out;
                          // Flip code 1 mirrors left to right, as the matrix does; 0 would turn
                          // the page upside down.
                          cv::flip(Bench::GrayMat(), out, 1);
                          return Bench::Differences(Ours(L"Image.ProjectiveTransformation", Bench::GrayPage(), MirrorMatrixParams()), Bench::Bytes(out));
                      }));

} // namespace
