// Gabor filtering beside OpenCV: the recursive engine against two filter2D passes with the real and imaginary
// Gabor kernels (6 sigma + 1 wide) and their magnitude, on the gray page (brightness), at two scales, angle 0,
// aspect 1.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "igaborfilteringparams.h"

namespace {

LObj::CPtr<Image::IImage> OurGabor(double wavelength, double sigma)
{
    const auto params = Bench::Create<Image::IGaborFilteringParams>(L"Image.GaborFilteringParams");
    params->SetWavelength(wavelength);
    params->SetSigma(sigma);
    params->SetAspectRatio(1.0);
    return Bench::RunByName(L"Image.GaborFilteringTransformer", Bench::GrayPage(), params.Ptr());
}

// The kernels sum to 2 pi sigma^2 times the envelope's response, which is the scale our engine multiplies by.
cv::Mat TheirGabor(const cv::Mat& page, double wavelength, double sigma)
{
    const int size = static_cast<int>(6 * sigma + 1) | 1;
    const cv::Mat even = cv::getGaborKernel(cv::Size(size, size), sigma, 0.0, wavelength, 1.0, 0.0, CV_32F);
    const cv::Mat odd = cv::getGaborKernel(cv::Size(size, size), sigma, 0.0, wavelength, 1.0, CV_PI / 2, CV_32F);
    cv::Mat re, im, magnitude;
    cv::filter2D(page, re, CV_32F, even);
    cv::filter2D(page, im, CV_32F, odd);
    cv::magnitude(re, im, magnitude);
    return magnitude;
}

// The engine's third-order recursions pass more of a wave's neighbourhood of frequency 0 than the sampled
// Gaussian does: at frequency w its two passes give B / |1 + b1 e^-iw + b2 e^-2iw + b3 e^-3iw|^2, which at
// (wavelength 4, sigma 2) is 0.037 where the Gaussian's exp(-sigma^2 w^2 / 2) is 0.0072, and 0.024 against
// 0.0072 at (8, 4). Times the scale 2 pi sigma^2 the page's brightness leaks into our magnitudes (at (8, 4) it
// saturates paper), so the two maps of the page differ by design. Where both have closed forms they must meet
// them: on uniform white paper, ours gives 255 * 2 pi sigma^2 times the recursions' gain at w, OpenCV the sum
// of its kernel times 255. The page's agreement is printed for the record.
double RecursiveGain(double sigma, double w)
{
    const double q = sigma >= 3.556 ? 0.9804 * (sigma - 3.556) + 2.5091 : (0.0561 * sigma + 0.5784) * sigma - 0.2568;
    const double scale = (q * q + 2.21566 * q + 3.2037296485000004) * (q + 1.1668);
    const double b1 = -(3 * q * q + 6.76492 * q + 5.788961736500001) * q / scale;
    const double b2 = (3 * q + 3.38246) * q * q / scale;
    const double b3 = -q * q * q / scale;
    const double gain = std::pow(3.7381117538698008 / scale, 2);
    const double re = 1 + b1 * std::cos(w) + b2 * std::cos(2 * w) + b3 * std::cos(3 * w);
    const double im = -(b1 * std::sin(w) + b2 * std::sin(2 * w) + b3 * std::sin(3 * w));
    return gain / (re * re + im * im);
}

std::string Agreement(double wavelength, double sigma)
{
    const int side = static_cast<int>(20 * sigma);
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<Image::IImage> white = services->CreateWritableGrayImage(side, side, 300);
    const auto params = Bench::Create<Image::IGaborFilteringParams>(L"Image.GaborFilteringParams");
    params->SetWavelength(wavelength);
    params->SetSigma(sigma);
    const Bench::CBytes ours = Bench::Bytes(Bench::RunByName(L"Image.GaborFilteringTransformer", white.Ptr(), params.Ptr()).Ptr());
    const cv::Mat theirs = TheirGabor(cv::Mat(side, side, CV_8U, cv::Scalar(255)), wavelength, sigma);
    const double w = 2 * CV_PI / wavelength, scale = 2 * CV_PI * sigma * sigma;
    const double ourForm = std::min(255.0, std::floor(255 * scale * RecursiveGain(sigma, w) + 0.5));
    const int size = static_cast<int>(6 * sigma + 1) | 1;
    const double theirForm = 255 * cv::sum(cv::getGaborKernel(cv::Size(size, size), sigma, 0.0, wavelength, 1.0, 0.0, CV_64F))[0];
    const int centre = side / 2;
    std::printf("gabor wavelength %g sigma %g on white: ours %d (form %.0f), opencv %.2f (form %.2f; the Gaussian's %.2f)\n",
        wavelength, sigma, ours[static_cast<size_t>(centre) * side + centre], ourForm, theirs.at<float>(centre, centre),
        theirForm, 255 * scale * std::exp(-sigma * sigma * w * w / 2));
    // On the page: the mean of both maps and the share of pixels within 6 levels, away from the borders.
    const Bench::CBytes page = Bench::Bytes(OurGabor(wavelength, sigma).Ptr());
    const cv::Mat map = TheirGabor(Bench::GrayMat(), wavelength, sigma);
    const int margin = static_cast<int>(6 * sigma);
    double ourSum = 0, theirSum = 0, near = 0, count = 0;
    for (int y = margin; y < map.rows - margin; y += 2) {
        for (int x = margin; x < map.cols - margin; x += 2) {
            const double a = page[static_cast<size_t>(y) * map.cols + x];
            const double b = std::min(255.0f, std::floor(map.at<float>(y, x) + 0.5f));
            ourSum += a;
            theirSum += b;
            near += std::fabs(a - b) <= 6;
            ++count;
        }
    }
    std::printf("gabor wavelength %g sigma %g on the page: means %.1f and %.1f, %.1f %% within 6 levels\n", wavelength,
        sigma, ourSum / count, theirSum / count, 100 * near / count);
    for (size_t i = 0; i < ours.size(); i += 7) {
        const int y = static_cast<int>(i) / side, x = static_cast<int>(i) % side;
        if (y >= margin && y < side - margin && x >= margin && x < side - margin && ours[i] != ourForm) {
            return "gabor on white: " + std::to_string(ours[i]) + " where the recursions give " + std::to_string(ourForm);
        }
    }
    return std::fabs(theirs.at<float>(centre, centre) - theirForm) < 0.01 ? "" : "opencv's gabor on white is off its form";
}

bool AddCase(double wavelength, double sigma)
{
    const std::string name = "gabor_lambda" + std::to_string(static_cast<int>(wavelength)) + "_sigma"
        + std::to_string(static_cast<int>(sigma)) + "_gray";
    return Bench::Add(Bench::CComparison(name)
            .Requires(L"Image.GaborFilteringTransformer")
            .Ours([=] { Bench::ReadEveryRow(OurGabor(wavelength, sigma).Ptr()); })
            .Theirs("opencv", [=] { TheirGabor(Bench::GrayMat(), wavelength, sigma); })
            .Check([=] { return Agreement(wavelength, sigma); }));
}

const bool registered[] = { AddCase(4, 2), AddCase(8, 4) };

} // namespace
