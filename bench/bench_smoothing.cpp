// Gaussian smoothing (floating-point and integer) beside OpenCV's Gaussian blur and Leptonica's separable convolution with a
// Gaussian kernel, at sigma 2 and 8 on the gray and RGB pages.
#include <cmath>
#include <map>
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

const bool registered[] = { AddCase(true, 2), AddCase(false, 2), AddCase(true, 8), AddCase(false, 8),
    AddCase(true, 2, IntegerName), AddCase(false, 2, IntegerName), AddCase(true, 8, IntegerName),
    AddCase(false, 8, IntegerName) };

} // namespace
