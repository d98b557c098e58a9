// Gaussian smoothing (floating-point and integer) beside OpenCV's Gaussian blur and Leptonica's separable convolution with a
// Gaussian kernel, at sigma 2 and 8 on the gray and RGB pages; and at sigma 2 beside OpenCV on a 1 MP crop of the page
// and a 16 MP page tiled from it, where the cache holds the whole image, and where not even the last level does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "igausssmoothingparams.h"

namespace {

using Bench::CBytes;

const wchar_t* const FloatingName = L"Image.GaussSmoothingTransformer";
const wchar_t* const IntegerName = L"Image.GaussSmoothingIntegerCalculationsTransformer";

LObj::CPtr<Image::IImage> Smoothed(const Image::IImage* page, double sigma, const wchar_t* name = FloatingName)
{
    const auto params = Bench::Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    params->SetSigma(sigma);
    return Bench::RunByName(name, page, params.Ptr());
}

cv::Mat Blurred(const cv::Mat& page, double sigma)
{
    cv::Mat out;
    cv::GaussianBlur(page, out, cv::Size(0, 0), sigma);
    return out;
}

// The separable kernel pair of three sigmas each side, made once per sigma.
std::pair<L_KERNEL*, L_KERNEL*> Kernels(double sigma)
{
    static std::map<double, std::pair<L_KERNEL*, L_KERNEL*>> kernels;
    auto found = kernels.find(sigma);
    if (found == kernels.end()) {
        const int half = static_cast<int>(std::ceil(3 * sigma));
        L_KERNEL* x = nullptr;
        L_KERNEL* y = nullptr;
        makeGaussianKernelSep(half, half, static_cast<l_float32>(sigma), 1.0f, &x, &y);
        found = kernels.emplace(sigma, std::make_pair(x, y)).first;
    }
    return found->second;
}

PIX* Convolved(PIX* page, double sigma)
{
    const std::pair<L_KERNEL*, L_KERNEL*> k = Kernels(sigma);
    return pixGetDepth(page) == 8 ? pixConvolveSep(page, k.first, k.second, 8, 1) : pixConvolveRGBSep(page, k.first, k.second);
}

// The recursion approximates the Gaussian (its step response strays up to about 6 levels from the sampled
// kernel's in each direction) and repeats the edge pixel where the others mirror; the integer one also
// loses up to two levels to its truncated coefficients.
const int Tolerance = 16;

std::string Agreement(bool gray, double sigma, const wchar_t* name)
{
    const Image::IImage* page = gray ? Bench::GrayPage() : Bench::RGBPage();
    const CBytes ours = Bench::Bytes(Smoothed(page, sigma, name).Ptr());
    CBytes opencv = Bench::Bytes(Blurred(gray ? Bench::GrayMat() : Bench::RGBMat(), sigma));
    PIX* pix = Convolved(gray ? Bench::GrayPix() : Bench::RGBPix(), sigma);
    CBytes leptonica = Bench::Bytes(pix);
    pixDestroy(&pix);
    if (gray) {
        // Their gray is brightness, ours ink density.
        opencv = Bench::Inverted(opencv);
        leptonica = Bench::Inverted(leptonica);
    }
    return Bench::Differences(ours, opencv, Tolerance) + Bench::Differences(ours, leptonica, Tolerance);
}

bool AddCase(bool gray, double sigma, const wchar_t* transformer = FloatingName)
{
    const std::string name = std::string(transformer == IntegerName ? "gauss_integer_sigma" : "gauss_sigma")
        + std::to_string(static_cast<int>(sigma)) + (gray ? "_gray" : "_rgb");
    return Bench::Add(Bench::CComparison(name)
        .Requires(transformer)
        .Ours([=] { Bench::ReadEveryRow(Smoothed(gray ? Bench::GrayPage() : Bench::RGBPage(), sigma, transformer).Ptr()); })
        .Theirs("opencv", [=] { Blurred(gray ? Bench::GrayMat() : Bench::RGBMat(), sigma); })
        .Theirs("leptonica", [=] {
            PIX* pix = Convolved(gray ? Bench::GrayPix() : Bench::RGBPix(), sigma);
            pixDestroy(&pix);
        })
        .Check([=] { return Agreement(gray, sigma, transformer); }));
}

// A page of another size, cut and tiled from the A4 page, for us and for OpenCV; made once.
struct CSizedPage {
    LObj::CPtr<Image::IImage> Ours;
    cv::Mat Mat;
};

CSizedPage MakeSizedPage(bool gray, int width, int height)
{
    CSizedPage page;
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    const cv::Mat& a4 = gray ? Bench::GrayMat() : Bench::RGBMat();
    const int channels = gray ? 1 : 3;
    page.Ours = gray ? services->CreateWritableGrayImage(width, height, 300) : services->CreateWritableRGBImage(width, height, 300);
    page.Mat.create(height, width, gray ? CV_8UC1 : CV_8UC3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = a4.ptr<uint8_t>(y % a4.rows);
        uint8_t* to = page.Mat.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            std::copy_n(from + channels * (x % a4.cols), channels, to + channels * x);
        }
    }
    // Our gray holds ink density where OpenCV's holds brightness.
    const CBytes bytes = gray ? Bench::Inverted(Bench::Bytes(page.Mat)) : Bench::Bytes(page.Mat);
    const LObj::CPtr<LObj::IObject> writer = page.Ours->GetWriter();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + static_cast<size_t>(y) * width * channels;
        if (gray) {
            auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Ptr());
            std::copy_n(row, width, &rows->GetLineBuffer(y)->Value);
            rows->ReleaseLine(y);
        } else {
            auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Ptr());
            std::memcpy(rows->GetLineBuffer(y), row, static_cast<size_t>(width) * 3);
            rows->ReleaseLine(y);
        }
    }
    return page;
}

const CSizedPage& SizedPage(bool gray, int width, int height)
{
    static std::map<std::tuple<bool, int, int>, CSizedPage> pages;
    const auto key = std::make_tuple(gray, width, height);
    auto found = pages.find(key);
    if (found == pages.end()) {
        found = pages.emplace(key, MakeSizedPage(gray, width, height)).first;
    }
    return found->second;
}

// The bytes away from the sides: where the page is cut, the others mirror text that we repeat.
CBytes Interior(const CBytes& bytes, int width, int height, int channels)
{
    const int margin = 16;
    CBytes inner;
    for (int y = margin; y < height - margin; ++y) {
        const auto row = bytes.begin() + (static_cast<size_t>(y) * width + margin) * channels;
        inner.insert(inner.end(), row, row + static_cast<size_t>(width - 2 * margin) * channels);
    }
    return inner;
}

bool AddSizedCase(bool gray, const char* size, int width, int height)
{
    const std::string name = std::string("gauss_sigma2_") + (gray ? "gray_" : "rgb_") + size;
    return Bench::Add(Bench::CComparison(name)
        .Requires(FloatingName)
        .Ours([=] { Bench::ReadEveryRow(Smoothed(SizedPage(gray, width, height).Ours.Ptr(), 2).Ptr()); })
        .Theirs("opencv", [=] { Blurred(SizedPage(gray, width, height).Mat, 2); })
        .Check([=] {
            const CSizedPage& page = SizedPage(gray, width, height);
            const CBytes opencv = Bench::Bytes(Blurred(page.Mat, 2));
            const CBytes ours = Bench::Bytes(Smoothed(page.Ours.Ptr(), 2).Ptr());
            const int channels = gray ? 1 : 3;
            return Bench::Differences(Interior(ours, width, height, channels),
                Interior(gray ? Bench::Inverted(opencv) : opencv, width, height, channels), Tolerance);
        }));
}

const bool registered[] = { AddCase(true, 2), AddCase(false, 2), AddCase(true, 8), AddCase(false, 8),
    AddCase(true, 2, IntegerName), AddCase(false, 2, IntegerName), AddCase(true, 8, IntegerName),
    AddCase(false, 8, IntegerName), AddSizedCase(true, "1mp", 1224, 816), AddSizedCase(false, "1mp", 1224, 816),
    AddSizedCase(true, "16mp", 4608, 3456), AddSizedCase(false, "16mp", 4608, 3456) };

} // namespace
