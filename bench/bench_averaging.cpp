// The averaging beside OpenCV's box blur (replicated border) and Leptonica's block convolution at windows 3, 21
// and 65 on the gray and RGB pages; the noise estimate (the toolkit routine) beside OpenCV's unnormalised box
// and square-box filters with the same least-dispersion search, on the gray page's ink and on that page over a
// paper tone that sweeps the window means through 52 ... 203.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "iaveragingparams.h"
#include "toolset/boxsmoothfilter.h"
#include <crt/crt.h>

namespace {

using Bench::CBytes;

LObj::CPtr<Image::IImage> Averaged(const Image::IImage* page, int window)
{
    const auto params = Bench::Create<Image::IAveragingParams>(L"Image.AveragingParams");
    params->SetWindowSize(window);
    return Bench::RunByName(L"Image.AveragingTransformer", page, params.Ptr());
}

cv::Mat Blurred(const cv::Mat& page, int window)
{
    cv::Mat out;
    cv::blur(page, out, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    return out;
}

PIX* Convolved(PIX* page, int window)
{
    return pixBlockconv(page, window / 2, window / 2);
}

// The bytes of pixels at least margin away from every border, channels interleaved.
CBytes Interior(const CBytes& bytes, int channels, int margin)
{
    CBytes inside;
    for (int y = margin; y < Bench::PageHeight - margin; ++y) {
        const size_t row = static_cast<size_t>(y) * Bench::PageWidth * channels;
        inside.insert(inside.end(), bytes.begin() + row + static_cast<size_t>(margin) * channels,
            bytes.begin() + row + static_cast<size_t>(Bench::PageWidth - margin) * channels);
    }
    return inside;
}

std::string Agreement(bool gray, int window)
{
    const Image::IImage* page = gray ? Bench::GrayPage() : Bench::RGBPage();
    const CBytes ours = Bench::Bytes(Averaged(page, window).Ptr());
    CBytes opencv = Bench::Bytes(Blurred(gray ? Bench::GrayMat() : Bench::RGBMat(), window));
    PIX* pix = Convolved(gray ? Bench::GrayPix() : Bench::RGBPix(), window);
    CBytes leptonica = Bench::Bytes(pix);
    pixDestroy(&pix);
    if (gray) {
        // Their gray is brightness, ours ink density; the rounded mean of an odd area mirrors exactly.
        opencv = Bench::Inverted(opencv);
        leptonica = Bench::Inverted(leptonica);
    }
    // Leptonica renormalises the sums of the first half + 1 rows and columns from each border: the pixels
    // inside those.
    const int channels = gray ? 1 : 3;
    const int margin = window / 2 + 1;
    return Bench::Differences(ours, opencv)
        + Bench::Differences(Interior(ours, channels, margin), Interior(leptonica, channels, margin));
}

bool AddAveraging(bool gray, int window)
{
    const std::string name = "averaging_" + std::to_string(window) + (gray ? "_gray" : "_rgb");
    return Bench::Add(Bench::CComparison(name)
        .Requires(L"Image.AveragingTransformer")
        .Ours([=] { Bench::ReadEveryRow(Averaged(gray ? Bench::GrayPage() : Bench::RGBPage(), window).Ptr()); })
        .Theirs("opencv", [=] { Blurred(gray ? Bench::GrayMat() : Bench::RGBMat(), window); })
        .Theirs("leptonica", [=] {
            PIX* pix = Convolved(gray ? Bench::GrayPix() : Bench::RGBPix(), window);
            pixDestroy(&pix);
        })
        .Check([=] { return Agreement(gray, window); }));
}

// The gray page's ink over a paper tone that grows across the page, with grain.
const cv::Mat& TonedInk()
{
    static const cv::Mat scan = [] {
        cv::Mat ink = 255 - Bench::GrayMat();
        crt_srand(9);
        for (int y = 0; y < ink.rows; ++y) {
            uint8_t* row = ink.ptr<uint8_t>(y);
            for (int x = 0; x < ink.cols; ++x) {
                const int tone = 40 + 120 * x / ink.cols + crt_rand() % 17 - 8;
                row[x] = static_cast<uint8_t>(std::min(255, row[x] + tone));
            }
        }
        return ink;
    }();
    return scan;
}
const cv::Mat& PageInk()
{
    static const cv::Mat ink = 255 - Bench::GrayMat();
    return ink;
}

LObj::CPtr<Image::IImage> ImageOf(const cv::Mat& ink)
{
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    LObj::CPtr<Image::IImage> image = services->CreateWritableCopy(Bench::GrayPage(), 4);
    const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(image->GetWriter().Ptr()));
    for (int y = 0; y < ink.rows; ++y) {
        std::copy(ink.ptr<uint8_t>(y), ink.ptr<uint8_t>(y) + ink.cols, reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)));
        writer->ReleaseLine(y);
    }
    return image;
}

double OurSigma(const Image::IImage* image)
{
    Image::CBoxSmoothFilter filter(CSize(3, 3));
    double sigma = 0;
    filter.EstimateNoiseSigma(image, sigma);
    return sigma;
}

double OpenCVSigma(const cv::Mat& ink)
{
    cv::Mat sums, squares;
    cv::boxFilter(ink, sums, CV_32S, cv::Size(21, 21), cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    cv::sqrBoxFilter(ink, squares, CV_32S, cv::Size(21, 21), cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    int32_t least = 2147483647;
    for (int y = 0; y < ink.rows; ++y) {
        const int32_t* s = sums.ptr<int32_t>(y);
        const int32_t* q = squares.ptr<int32_t>(y);
        for (int x = 0; x < ink.cols; ++x) {
            const int32_t m = s[x] / 441;
            if (m >= 52 && m <= 203) {
                least = std::min(least, q[x] - m * s[x]);
            }
        }
    }
    return std::sqrt(std::max(0.0, least / 441.0));
}

bool AddNoise(const char* name, const cv::Mat& (*ink)())
{
    return Bench::Add(Bench::CComparison(name)
        .Ours([=] {
            static const LObj::CPtr<Image::IImage> image = ImageOf(ink());
            OurSigma(image.Ptr());
        }, "tessel-routine")
        .Theirs("opencv", [=] { OpenCVSigma(ink()); })
        .Check([=] {
            const double ours = OurSigma(ImageOf(ink()).Ptr());
            const double theirs = OpenCVSigma(ink());
            return ours == theirs ? std::string() : "sigma " + std::to_string(ours) + " and " + std::to_string(theirs);
        }));
}

const bool registered[] = { AddAveraging(true, 3), AddAveraging(false, 3), AddAveraging(true, 21),
    AddAveraging(false, 21), AddAveraging(true, 65), AddAveraging(false, 65), AddNoise("noise_sigma_page", PageInk),
    AddNoise("noise_sigma_toned", TonedInk) };

} // namespace
