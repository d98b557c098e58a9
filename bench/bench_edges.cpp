// Edges beside OpenCV on the gray page: Canny at 30 / 60, the Sobel gradient magnitude, and zero crossings
// of a biased Laplacian against OpenCV's comparisons on shifted views.
#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "icannyedgedetectionparams.h"
#include "izerocrossedgedetectorparams.h"

namespace {

using Bench::CBytes;

// ---- Canny ----

LObj::CPtr<Image::IImage> OurCanny()
{
    static const auto params = Bench::Create<Image::ICannyEdgeDetectionParams>(L"Image.CannyEdgeDetectionParams");
    return Bench::RunByName(L"Image.CannyEdgeDetector", Bench::GrayPage(), params.Ptr());
}

cv::Mat TheirCanny(const cv::Mat& page)
{
    cv::Mat edges;
    cv::Canny(page, edges, 30, 60, 3, false);
    return edges;
}

// Both suppress along the gradient with |dx| + |dy| and grow from the same seeds; on a diagonal plateau
// pair ours keeps one pixel where OpenCV keeps none, and the hysteresis may carry on from it. Ours may
// therefore only add edge pixels, and few.
std::string CannyAgreement()
{
    const CBytes ours = Bench::Bytes(OurCanny().Ptr());
    const CBytes theirs = Bench::Bytes(TheirCanny(Bench::GrayMat()));
    size_t extra = 0, missing = 0, edges = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const bool their = theirs[i] != 0;
        edges += their;
        extra += ours[i] && !their;
        missing += !ours[i] && their;
    }
    std::printf("canny: %zu edge pixels of OpenCV, ours %zu more and %zu fewer\n", edges, extra, missing);
    if (missing > edges / 1000 || extra > edges / 50) {
        return "canny: " + std::to_string(extra) + " extra and " + std::to_string(missing) + " missing of "
            + std::to_string(edges) + " edge pixels";
    }
    return "";
}

// ---- Gradient magnitude ----

LObj::CPtr<Image::IImage> OurGradient()
{
    return Bench::RunByName(L"Image.GradientMagnitudeCalculator", Bench::GrayPage(), nullptr);
}

cv::Mat TheirGradient(const cv::Mat& page)
{
    cv::Mat dx, dy;
    cv::spatialGradient(page, dx, dy, 3, cv::BORDER_REPLICATE);
    cv::Mat sum = cv::abs(dx) + cv::abs(dy);
    // (|dx| + |dy|) >> 3: OpenCV's scaling rounds, the shift is ours to write.
    cv::Mat out(page.size(), CV_8U);
    for (int y = 0; y < page.rows; ++y) {
        const int16_t* s = sum.ptr<int16_t>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < page.cols; ++x) {
            o[x] = static_cast<uint8_t>(s[x] >> 3);
        }
    }
    return out;
}

// The magnitude of brightness is that of ink density: the same bytes.
std::string GradientAgreement()
{
    return Bench::Differences(Bench::Bytes(OurGradient().Ptr()), Bench::Bytes(TheirGradient(Bench::GrayMat())));
}

// ---- Zero crossings ----

const int Distance = 2;
const int Threshold = 10;

// The band-passed page, made once: Laplacian of the page smoothed at sigma 2, plus 128, saturated.
const cv::Mat& Laplacian()
{
    static const cv::Mat biased = [] {
        cv::Mat smooth, lap, out;
        cv::GaussianBlur(Bench::GrayMat(), smooth, cv::Size(0, 0), 2.0);
        cv::Laplacian(smooth, lap, CV_16S);
        lap.convertTo(out, CV_8U, 1.0, 128.0);
        return out;
    }();
    return biased;
}

// The same bytes as our gray image.
const Image::IImage* LaplacianImage()
{
    static const LObj::CPtr<Image::IImage> image = [] {
        const cv::Mat& lap = Laplacian();
        const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
        LObj::CPtr<Image::IImage> made = services->CreateWritableGrayImage(lap.cols, lap.rows, 300);
        const LObj::CPtr<LObj::IObject> object = made->GetWriter();
        auto* writer = dynamic_cast<Image::IGrayImageWriter*>(object.Ptr());
        for (int y = 0; y < lap.rows; ++y) {
            std::copy(lap.ptr<uint8_t>(y), lap.ptr<uint8_t>(y) + lap.cols, &writer->GetLineBuffer(y)->Value);
            writer->ReleaseLine(y);
        }
        return made;
    }();
    return image.Ptr();
}

LObj::CPtr<Image::IImage> OurZeroCrossings()
{
    static const auto params = [] {
        auto p = Bench::Create<Image::IZeroCrossEdgeDetectorParams>(L"Image.ZeroCrossEdgeDetectorParams");
        p->SetDistance(Distance);
        p->SetContrastThreshold(Threshold);
        return p;
    }();
    return Bench::RunByName(L"Image.ZeroCrossEdgeDetector", LaplacianImage(), params.Ptr());
}

// The row and the column tests: a pixel below 128 beside one above it, whose contrast at the distance
// exceeds the threshold. 255 at edges.
cv::Mat TheirZeroCrossings(const cv::Mat& lap)
{
    const int n = Distance, w = lap.cols, h = lap.rows;
    const auto view = [&](int dx, int dy, int rows) { return lap(cv::Rect(n + dx, dy, w - 2 * n, rows)); };
    cv::Mat out = cv::Mat::zeros(lap.size(), CV_8U);
    cv::Mat below, left, right, strength, a, b;
    // Rows: every row, columns n .. w - n - 1.
    cv::compare(view(0, 0, h), 128, below, cv::CMP_LT);
    cv::compare(view(-1, 0, h), 128, left, cv::CMP_GT);
    cv::compare(view(1, 0, h), 128, right, cv::CMP_GT);
    cv::bitwise_or(left, right, a);
    cv::bitwise_and(a, below, a);
    cv::absdiff(view(n, 0, h), view(-n, 0, h), strength);
    cv::compare(strength, Threshold, b, cv::CMP_GT);
    cv::Mat rows = out(cv::Rect(n, 0, w - 2 * n, h));
    cv::bitwise_and(a, b, rows);
    // Columns: rows n .. h - n - 1.
    cv::Mat up, down;
    const cv::Mat centre = view(0, n, h - 2 * n);
    cv::compare(centre, 128, below, cv::CMP_LT);
    cv::compare(view(0, n - 1, h - 2 * n), 128, up, cv::CMP_GT);
    cv::compare(view(0, n + 1, h - 2 * n), 128, down, cv::CMP_GT);
    cv::bitwise_or(up, down, a);
    cv::bitwise_and(a, below, a);
    cv::absdiff(view(0, 0, h - 2 * n), view(0, 2 * n, h - 2 * n), strength);
    cv::compare(strength, Threshold, b, cv::CMP_GT);
    cv::bitwise_and(a, b, a);
    cv::Mat columns = out(cv::Rect(n, n, w - 2 * n, h - 2 * n));
    cv::bitwise_or(columns, a, columns);
    return out;
}

// OpenCV's two tests are our rules 2 and 3; rules 5 and 7 add crossings through pixels of exactly 128.
std::string ZeroCrossAgreement()
{
    const CBytes ours = Bench::Bytes(OurZeroCrossings().Ptr());
    const CBytes theirs = Bench::Bytes(TheirZeroCrossings(Laplacian()));
    const CBytes lap = Bench::Bytes(Laplacian());
    size_t at128 = 0, edges = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        edges += ours[i];
        if (ours[i] != (theirs[i] != 0)) {
            if (lap[i] != 128 || theirs[i] != 0) {
                return "zero crossings differ at byte " + std::to_string(i) + ", value " + std::to_string(lap[i]);
            }
            ++at128;
        }
    }
    std::printf("zero crossings: %zu edge pixels, %zu of them through 128 only\n", edges, at128);
    return "";
}

const bool registered[] = {
    Bench::Add(Bench::CComparison("canny_gray")
            .Requires(L"Image.CannyEdgeDetector")
            .Ours([] { Bench::ReadEveryRow(OurCanny().Ptr()); })
            .Theirs("opencv", [] { TheirCanny(Bench::GrayMat()); })
            .Check(CannyAgreement)),
    Bench::Add(Bench::CComparison("gradient_magnitude_gray")
            .Requires(L"Image.GradientMagnitudeCalculator")
            .Ours([] { Bench::ReadEveryRow(OurGradient().Ptr()); })
            .Theirs("opencv", [] { TheirGradient(Bench::GrayMat()); })
            .Check(GradientAgreement)),
    Bench::Add(Bench::CComparison("zero_crossings_gray")
            .Requires(L"Image.ZeroCrossEdgeDetector")
            .Ours([] { Bench::ReadEveryRow(OurZeroCrossings().Ptr()); })
            .Theirs("opencv", [] { TheirZeroCrossings(Laplacian()); })
            .Check(ZeroCrossAgreement)),
};

} // namespace
