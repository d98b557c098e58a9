// Additive Gaussian noise at sigma 6, mean 0, beside Leptonica's pixAddGaussianNoise and OpenCV's randn and
// add: our fetcher through a lazy image read top down, on the gray and RGB pages.
#include <cmath>
#include <opencv2/core.hpp>
#include "benchcommon.h"
#include "denoise/additivegaussnoiseimpl.h"
#include "iadditivegaussnoiseparams.h"

namespace {

const double Sigma = 6.0;

LObj::CPtr<Image::IImage> OurNoise(bool gray)
{
    static const LObj::CPtr<Image::IAdditiveGaussNoiseParams> params = [] {
        auto p = Bench::Create<Image::IAdditiveGaussNoiseParams>(L"Image.IAdditiveGaussNoiseParams");
        p->SetSigma(Sigma);
        return p;
    }();
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    const Image::IImage* page = gray ? Bench::GrayPage() : Bench::RGBPage();
    if (gray) {
        const LObj::CPtr<Image::CAdditiveGaussNoiseForGrayImpl> fetcher = new Image::CAdditiveGaussNoiseForGrayImpl(page, params.Ptr());
        return services->CreateGrayImage(page->GetImageInfo().Ptr(), fetcher.Ptr());
    }
    const LObj::CPtr<Image::CAdditiveGaussNoiseForRGBImpl> fetcher = new Image::CAdditiveGaussNoiseForRGBImpl(page, params.Ptr());
    return services->CreateRGBImage(page->GetImageInfo().Ptr(), fetcher.Ptr());
}

cv::Mat OpenCVNoise(const cv::Mat& page)
{
    cv::Mat noise(page.size(), CV_MAKETYPE(CV_16S, page.channels())), out;
    cv::randn(noise, 0.0, Sigma);
    cv::add(page, noise, out, cv::noArray(), page.type());
    return out;
}

PIX* LeptonicaNoise(PIX* page) { return pixAddGaussianNoise(page, static_cast<l_float32>(Sigma)); }

// Mean and deviation of the change, over the bytes whose source lies away from 0 and 255.
std::pair<double, double> Change(const Bench::CBytes& source, const Bench::CBytes& noisy)
{
    double sum = 0, squares = 0, count = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] >= 40 && source[i] <= 215) {
            const double d = noisy[i] - source[i];
            sum += d;
            squares += d * d;
            ++count;
        }
    }
    const double mean = sum / count;
    return { mean, std::sqrt(squares / count - mean * mean) };
}

std::string Agreement(bool gray)
{
    const Bench::CBytes ours = Bench::Bytes(OurNoise(gray).Ptr());
    const Bench::CBytes source = Bench::Bytes(gray ? Bench::GrayPage() : Bench::RGBPage());
    const cv::Mat& mat = gray ? Bench::GrayMat() : Bench::RGBMat();
    const Bench::CBytes cvSource = Bench::Bytes(mat);
    const Bench::CBytes opencv = Bench::Bytes(OpenCVNoise(mat));
    PIX* pix = LeptonicaNoise(gray ? Bench::GrayPix() : Bench::RGBPix());
    const Bench::CBytes leptonica = Bench::Bytes(pix);
    pixDestroy(&pix);
    const Bench::CBytes pixSource = Bench::Bytes(gray ? Bench::GrayPix() : Bench::RGBPix());
    const auto a = Change(source, ours), b = Change(cvSource, opencv), c = Change(pixSource, leptonica);
    // An RGB pixel's channels share one draw's third, truncated toward zero: a little under a third as wide
    // (1.77 at sigma 6). Leptonica truncates the noisy value toward zero after adding a half, which raises its
    // mean by about half a level and narrows it by about a third of one.
    const double expected = gray ? Sigma : 1.77;
    std::printf("noise %s: change mean / deviation ours %.3f / %.3f, opencv %.3f / %.3f, leptonica %.3f / %.3f\n",
        gray ? "gray" : "rgb", a.first, a.second, b.first, b.second, c.first, c.second);
    const bool fine = std::fabs(a.first) < 0.1 && std::fabs(a.second - expected) < 0.1 && std::fabs(b.first) < 0.1
        && std::fabs(b.second - Sigma) < 0.1 && std::fabs(c.first - 0.5) < 0.1 && std::fabs(c.second - Sigma) < 0.5;
    return fine ? "" : "the noise's mean or deviation is off";
}

bool AddCase(bool gray)
{
    return Bench::Add(Bench::CComparison(gray ? "noise_sigma6_gray" : "noise_sigma6_rgb")
            .Ours([=] { Bench::ReadEveryRow(OurNoise(gray).Ptr()); })
            .Theirs("opencv", [=] { OpenCVNoise(gray ? Bench::GrayMat() : Bench::RGBMat()); })
            .Theirs("leptonica", [=] {
                PIX* pix = LeptonicaNoise(gray ? Bench::GrayPix() : Bench::RGBPix());
                pixDestroy(&pix);
            })
            .Check([=] { return Agreement(gray); }));
}

const bool registered[] = { AddCase(true), AddCase(false) };

} // namespace
