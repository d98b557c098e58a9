// The denoise family beside OpenCV: the pyramid's four halvings and doublings against pyrDown and pyrUp, the
// YCbCr split and merge against cvtColor, the inverted planes against split, bitwise_not and merge, and the
// transformer with the page's measured profile against the skeleton it shares with a plain pyramid composite
// (colour conversion, four levels down and up per plane, conversion back), with the bilateral filter reported.
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "denoise/denoisecolortransforms.h"
#include "idenoisemeasure.h"
#include "toolset/colorcomponentsmerger.h"
#include "toolset/denoiselookuptables.h"
#include "toolset/pyramiddecomposition.h"

namespace {

using Bench::CBytes;

// The gray page as brightness, its height rounded up to 16 (the rows below repeat the last one) so that four
// halvings are exact for both.
const cv::Mat& PyramidPlane()
{
    static cv::Mat plane;
    if (plane.empty()) {
        cv::copyMakeBorder(Bench::GrayMat(), plane, 0, (16 - Bench::PageHeight % 16) % 16, 0, 0, cv::BORDER_REPLICATE);
    }
    return plane;
}

std::vector<uint8_t> OurPyramid()
{
    const cv::Mat& plane = PyramidPlane();
    std::vector<uint8_t> bytes(plane.data, plane.data + plane.total());
    Image::CDenoiseLookupTables::ResetRandomSequence();
    for (int k = 0; k < 4; ++k) {
        Image::PyramidReduce(bytes.data(), plane.cols >> k, plane.rows >> k);
    }
    for (int k = 3; k >= 0; --k) {
        Image::PyramidExpand(bytes.data(), plane.cols >> k, plane.rows >> k);
    }
    return bytes;
}

cv::Mat TheirPyramid()
{
    cv::Mat level = PyramidPlane();
    for (int k = 0; k < 4; ++k) {
        cv::Mat down;
        cv::pyrDown(level, down);
        level = down;
    }
    for (int k = 3; k >= 0; --k) {
        cv::Mat up;
        cv::pyrUp(level, up, cv::Size(PyramidPlane().cols >> k, PyramidPlane().rows >> k));
        level = up;
    }
    return level;
}

// Kernels of variance 3/4 and 1 and different rounding: the two reconstructions of a text page stay within a few
// levels on average, and within 96 at the sharpest strokes.
std::string PyramidAgreement()
{
    const std::vector<uint8_t> ours = OurPyramid();
    const CBytes theirs = Bench::Bytes(TheirPyramid());
    double sum = 0.0;
    for (size_t i = 0; i < ours.size(); ++i) {
        sum += std::abs(ours[i] - theirs[i]);
    }
    const double mean = sum / ours.size();
    if (mean > 4.0) {
        return "mean difference " + std::to_string(mean);
    }
    return Bench::Differences(ours, theirs, 96);
}

struct CYCbCr {
    Image::CYCbCrPlanes Planes;
    LObj::CPtr<Image::IImage> Merged;
};

CYCbCr OurYCbCr()
{
    CYCbCr result;
    Image::SplitRGBToYCbCrPlanes(result.Planes, Bench::RGBPage());
    Image::CYCbCrToRGBConverter converter;
    converter.BuildTables();
    converter.MergePlanes(result.Planes.GetY().Ptr(), result.Planes.GetCb().Ptr(), result.Planes.GetCr().Ptr());
    result.Merged = converter.GetResult();
    return result;
}

cv::Mat TheirYCbCr(cv::Mat* planes = nullptr)
{
    cv::Mat ycrcb, back;
    cv::cvtColor(Bench::RGBMat(), ycrcb, cv::COLOR_BGR2YCrCb);
    if (planes != nullptr) {
        *planes = ycrcb;
    }
    cv::cvtColor(ycrcb, back, cv::COLOR_YCrCb2BGR);
    return back;
}

// Weights that differ in the fourth decimal and a chroma centre of 127.5 against 128: the planes within 2 of
// each other; the two round trips, rounded differently, may stray 3 apart but each stays within 2 of the page.
std::string YCbCrAgreement()
{
    const CYCbCr ours = OurYCbCr();
    cv::Mat ycrcb;
    const cv::Mat back = TheirYCbCr(&ycrcb);
    const CBytes source = Bench::Bytes(Bench::RGBMat());
    std::vector<cv::Mat> channels;
    cv::split(ycrcb, channels);
    return Bench::Differences(Bench::Bytes(ours.Planes.GetY().Ptr()), Bench::Bytes(channels[0]), 2)
        + Bench::Differences(Bench::Bytes(ours.Planes.GetCr().Ptr()), Bench::Bytes(channels[1]), 2)
        + Bench::Differences(Bench::Bytes(ours.Planes.GetCb().Ptr()), Bench::Bytes(channels[2]), 2)
        + Bench::Differences(Bench::Bytes(ours.Merged.Ptr()), source, 2) + Bench::Differences(Bench::Bytes(back), source, 2);
}

struct CInverted {
    LObj::CPtr<Image::IImage> Planes[3];
    LObj::CPtr<Image::IImage> Merged;
};

CInverted OurInvertedPlanes()
{
    static const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    CInverted result;
    for (LObj::CPtr<Image::IImage>& plane : result.Planes) {
        plane = services->CreateWritableGrayImage(Bench::PageWidth, Bench::PageHeight, 300, 4);
    }
    Image::SplitRGBToInvertedPlanes(Bench::RGBPage(), result.Planes[0].Ptr(), result.Planes[1].Ptr(), result.Planes[2].Ptr());
    result.Merged = services->CreateWritableRGBImage(Bench::PageWidth, Bench::PageHeight, 300, 4);
    Image::MergeInvertedPlanesToRGB(result.Merged.Ptr(), result.Planes[0].Ptr(), result.Planes[1].Ptr(), result.Planes[2].Ptr());
    return result;
}

cv::Mat TheirInvertedPlanes(std::vector<cv::Mat>* kept = nullptr)
{
    std::vector<cv::Mat> planes;
    cv::split(Bench::RGBMat(), planes);
    for (cv::Mat& plane : planes) {
        cv::bitwise_not(plane, plane);
    }
    if (kept != nullptr) {
        *kept = planes;
    }
    std::vector<cv::Mat> back(3);
    for (int c = 0; c < 3; ++c) {
        cv::bitwise_not(planes[c], back[c]);
    }
    cv::Mat merged;
    cv::merge(back, merged);
    return merged;
}

std::string InvertedAgreement()
{
    const CInverted ours = OurInvertedPlanes();
    std::vector<cv::Mat> planes;
    const cv::Mat merged = TheirInvertedPlanes(&planes);
    // Plane 1 is red, OpenCV's third channel.
    return Bench::Differences(Bench::Bytes(ours.Planes[0].Ptr()), Bench::Bytes(planes[2]))
        + Bench::Differences(Bench::Bytes(ours.Planes[1].Ptr()), Bench::Bytes(planes[1]))
        + Bench::Differences(Bench::Bytes(ours.Planes[2].Ptr()), Bench::Bytes(planes[0]))
        + Bench::Differences(Bench::Bytes(ours.Merged.Ptr()), Bench::Bytes(Bench::RGBMat()));
}

// The page's own profile, measured once (mode 0).
struct CMeasured {
    int Status = -1;
    LObj::CPtr<Image::IDenoiseFilterParams> Params;
};

const CMeasured& Measured()
{
    static CMeasured measured;
    if (measured.Status < 0) {
        const auto params = Bench::Create<Image::IDenoiseMeasureParams>(L"Image.DenoiseMeasureParams");
        const auto module = Bench::Create<Image::IDenoiseMeasureModule>(L"Image.DenoiseMeasureModule");
        module->SetImage(Bench::RGBPage());
        measured.Status = module->Measure(params.Ptr(), measured.Params);
    }
    return measured;
}

cv::Mat Composite()
{
    cv::Mat ycrcb;
    cv::cvtColor(Bench::RGBMat(), ycrcb, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> planes;
    cv::split(ycrcb, planes);
    for (cv::Mat& plane : planes) {
        std::vector<cv::Mat> pyramid;
        cv::buildPyramid(plane, pyramid, 4);
        cv::Mat level = pyramid[4];
        for (int k = 3; k >= 0; --k) {
            cv::Mat up;
            cv::pyrUp(level, up, pyramid[k].size());
            level = up;
        }
        plane = level;
    }
    cv::Mat merged, back;
    cv::merge(planes, merged);
    cv::cvtColor(merged, back, cv::COLOR_YCrCb2BGR);
    return back;
}

// The page must be measurable, and its filtered copy must lower the noise of its paper.
std::string TransformerAgreement()
{
    const CMeasured& measured = Measured();
    if (measured.Status != 0) {
        return "the page was not measured: status " + std::to_string(measured.Status);
    }
    const CBytes source = Bench::Bytes(Bench::RGBPage());
    const CBytes filtered = Bench::Bytes(Bench::RunByName(L"Image.DenoiseTransformer", Bench::RGBPage(), measured.Params.Ptr()).Ptr());
    // The noise of the blank top margin (rows 20..260) from the differences of vertical neighbours, green channel.
    auto noise = [](const CBytes& bytes) {
        double square = 0.0;
        int n = 0;
        for (int y = 20; y < 260; ++y) {
            for (int x = 20; x < Bench::PageWidth - 20; ++x) {
                const double d = bytes[(static_cast<size_t>(y + 1) * Bench::PageWidth + x) * 3 + 1]
                    - bytes[(static_cast<size_t>(y) * Bench::PageWidth + x) * 3 + 1];
                square += d * d;
                ++n;
            }
        }
        return std::sqrt(square / n / 2);
    };
    const double before = noise(source), after = noise(filtered);
    std::printf("denoise: the page's paper noise %.2f before, %.2f after\n", before, after);
    if (!(after < before)) {
        return "the paper noise rose from " + std::to_string(before) + " to " + std::to_string(after);
    }
    // Details kept where the profile sees structure: the page stays nearer its source than the composite, which
    // keeps no detail at all.
    auto distance = [&source](const CBytes& bytes) {
        double sum = 0.0;
        for (size_t i = 0; i < source.size(); ++i) {
            sum += std::abs(bytes[i] - source[i]);
        }
        return sum / source.size();
    };
    const double ours = distance(filtered), composite = distance(Bench::Bytes(Composite()));
    std::printf("denoise: mean distance from the page %.2f ours, %.2f the composite\n", ours, composite);
    return ours < composite ? "" : "the filtered page strays further than the composite";
}

const bool registered[] = {
    Bench::Add(Bench::CComparison("denoise_pyramid_4_levels")
                   .Ours([] { OurPyramid(); }, "tessel-routine")
                   .Theirs("opencv", [] { TheirPyramid(); })
                   .Check(PyramidAgreement)),
    Bench::Add(Bench::CComparison("denoise_ycbcr_split_merge")
                   .Ours([] { OurYCbCr(); }, "tessel-routine")
                   .Theirs("opencv", [] { TheirYCbCr(); })
                   .Check(YCbCrAgreement)),
    Bench::Add(Bench::CComparison("inverted_planes_split_merge")
                   .Ours([] { OurInvertedPlanes(); }, "tessel-routine")
                   .Theirs("opencv", [] { TheirInvertedPlanes(); })
                   .Check(InvertedAgreement)),
    Bench::Add(Bench::CComparison("denoise_transformer")
                   .Requires(L"Image.DenoiseTransformer")
                   .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.DenoiseTransformer", Bench::RGBPage(), Measured().Params.Ptr()).Ptr()); })
                   .Theirs("opencv", [] { Composite(); })
                   .Check(TransformerAgreement)),
    Bench::Add(Bench::CComparison("denoise_bilateral_reported")
                   .Theirs("opencv", [] {
                       cv::Mat out;
                       cv::bilateralFilter(Bench::RGBMat(), out, 5, 25, 5);
                   })),
};

} // namespace
