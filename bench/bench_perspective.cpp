// The module's quadrangle warp of the A4 page onto 2300 x 3300, timed beside OpenCV's bilinear warp and
// Leptonica's projective warp from the same four corners.
#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "geometry/perspectivefixer.h"
#include "geometry/perspectivewarp.h"

namespace {

using Bench::CBytes;

const int TargetWidth = 2300;
const int TargetHeight = 3300;
// Top-left, top-right, bottom-left, bottom-right: the order the fixer takes.
const LObj::CPoint Corners[4] = { { 120, 80 }, { 2380, 160 }, { 60, 3420 }, { 2440, 3380 } };

const Image::CPerspectiveFixer& Fixer()
{
    static const LObj::CPtr<Image::CPerspectiveFixer> fixer = new Image::CPerspectiveFixer(CSize(TargetWidth, TargetHeight), Corners);
    return *fixer;
}

LObj::CPtr<Image::IImage> OurWarp(const Image::IImage* page)
{
    LObj::CPtr<Image::IImage> result;
    if (page->GetColority() == Image::C_Gray) {
        Image::WarpGray(result, page, Fixer().GetResultToSource(), CSize(TargetWidth, TargetHeight), 0);
    } else {
        Image::WarpRGB(result, page, Fixer().GetResultToSource(), CSize(TargetWidth, TargetHeight), { 255, 255, 255 });
    }
    return result;
}

cv::Mat Transform()
{
    std::vector<cv::Point2f> from, to;
    const cv::Point2f targets[4] = { { 0, 0 }, { TargetWidth, 0 }, { 0, TargetHeight }, { TargetWidth, TargetHeight } };
    for (int k = 0; k < 4; ++k) {
        from.emplace_back(static_cast<float>(Corners[k].x), static_cast<float>(Corners[k].y));
        to.push_back(targets[k]);
    }
    return cv::getPerspectiveTransform(from, to);
}

cv::Mat OpenCVWarp(const cv::Mat& page)
{
    static const cv::Mat transform = Transform();
    cv::Mat out;
    cv::warpPerspective(page, out, transform, cv::Size(TargetWidth, TargetHeight), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
        cv::Scalar::all(255));
    return out;
}

PIX* LeptonicaWarp(PIX* page)
{
    static PTA* source = nullptr;
    static PTA* target = nullptr;
    if (source == nullptr) {
        source = ptaCreate(4);
        target = ptaCreate(4);
        const float targets[4][2] = { { 0, 0 }, { TargetWidth, 0 }, { 0, TargetHeight }, { TargetWidth, TargetHeight } };
        for (int k = 0; k < 4; ++k) {
            ptaAddPt(source, Corners[k].x, Corners[k].y);
            ptaAddPt(target, targets[k][0], targets[k][1]);
        }
    }
    return pixProjectivePta(page, target, source, L_BRING_IN_WHITE);
}

// Ours against another library's result, both as brightness or both as bytes B, G, R, over the result's inside
// (a border of 2 pixels is left out, where the libraries treat the page's edge each their own way). Our
// weights keep 15 fraction bits and the peers' far fewer, so at a sharp edge the results may differ by up to a
// third of the edge's step.
std::string Agreement(const CBytes& ours, const CBytes& theirs, int theirWidth, int channels)
{
    int worst = 0;
    size_t count = 0, large = 0;
    for (int y = 2; y < TargetHeight - 2; ++y) {
        for (int x = 2 * channels; x < (TargetWidth - 2) * channels; ++x) {
            const int d = std::abs(ours[static_cast<size_t>(y) * TargetWidth * channels + x]
                - theirs[static_cast<size_t>(y) * theirWidth * channels + x]);
            worst = std::max(worst, d);
            large += d > 16 ? 1 : 0;
            ++count;
        }
    }
    // Sharp edges may differ much at a few pixels; the page as a whole must agree.
    if (large * 1000 > count) {
        return std::to_string(large) + " of " + std::to_string(count) + " bytes differ by more than 16 (worst "
            + std::to_string(worst) + ")";
    }
    return "";
}

Bench::CComparison Warp(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), PIX* (*pix)(),
    bool gray)
{
    const int channels = gray ? 1 : 3;
    return Bench::CComparison(operation)
        .Ours([page] { OurWarp(page()); }, "tessel-routine")
        .Theirs("opencv", [mat] { OpenCVWarp(mat()); })
        .Theirs("leptonica", [pix] { PIX* out = LeptonicaWarp(pix()); pixDestroy(&out); })
        .Check([page, mat, gray, channels] {
            const CBytes ours = Bench::Bytes(OurWarp(page()).Ptr());
            const CBytes brightness = gray ? Bench::Inverted(ours) : ours;
            return Agreement(brightness, Bench::Bytes(OpenCVWarp(mat())), TargetWidth, channels);
        })
        .Check([page, pix, gray, channels] {
            const CBytes ours = Bench::Bytes(OurWarp(page()).Ptr());
            const CBytes brightness = gray ? Bench::Inverted(ours) : ours;
            PIX* out = LeptonicaWarp(pix());
            const CBytes theirs = Bench::Bytes(out);
            const int width = pixGetWidth(out);
            pixDestroy(&out);
            return Agreement(brightness, theirs, width, channels);
        });
}

const bool registered = Bench::Add(Warp("gray_perspective_warp", Bench::GrayPage, Bench::GrayMat, Bench::GrayPix, true))
    && Bench::Add(Warp("rgb_perspective_warp", Bench::RGBPage, Bench::RGBMat, Bench::RGBPix, false));

} // namespace
