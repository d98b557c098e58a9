// Levels adjustment beside OpenCV's lookup table and Leptonica's gamma tone curve, on the gray and RGB pages.
#include <cmath>
#include <opencv2/core.hpp>
#include "benchcommon.h"
#include "ilevelsadjustmentparams.h"

namespace {

using Bench::CBytes;

// Input range 20..230, midtone 0.4, full output range, all channels.
const int InputBlack = 20;
const int InputWhite = 230;
const double Midtone = 0.4;

LObj::CPtr<Image::IImage> Adjusted(const Image::IImage* page)
{
    const auto params = Bench::Create<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    params->SetInputBlackLevel(InputBlack);
    params->SetMidtone(Midtone);
    params->SetInputWhiteLevel(InputWhite);
    return Bench::RunByName(L"Image.LevelsAdjustmentTransformer", page, params.Ptr());
}

// The curve's exponent: below the midpoint the midtone works as a power of ten.
double Gamma()
{
    return std::pow(10.0, (0.5 - Midtone) + (0.5 - Midtone));
}

// The brightness table of the levels formula, for OpenCV's lookup.
const cv::Mat& Table()
{
    static const cv::Mat table = [] {
        cv::Mat t(1, 256, CV_8U);
        const double K = 1.0 / 255.0, a = InputBlack * K, b = InputWhite * K, r = 255 * K;
        for (int i = 0; i < 256; ++i) {
            const double x = std::min(std::max(i * K, a), b);
            t.at<uint8_t>(i) = static_cast<uint8_t>(std::floor((std::pow((x - a) * (1 / (b - a)), 1 / Gamma()) * r + 0.0) * 255.0));
        }
        return t;
    }();
    return table;
}

cv::Mat Looked(const cv::Mat& page)
{
    cv::Mat out;
    cv::LUT(page, Table(), out);
    return out;
}

PIX* Curved(PIX* page)
{
    return pixGammaTRC(nullptr, page, static_cast<l_float32>(Gamma()), InputBlack, InputWhite);
}

std::string Agreement(bool gray)
{
    const CBytes ours = Bench::Bytes(Adjusted(gray ? Bench::GrayPage() : Bench::RGBPage()).Ptr());
    CBytes opencv = Bench::Bytes(Looked(gray ? Bench::GrayMat() : Bench::RGBMat()));
    PIX* pix = Curved(gray ? Bench::GrayPix() : Bench::RGBPix());
    CBytes leptonica = Bench::Bytes(pix);
    pixDestroy(&pix);
    if (gray) {
        opencv = Bench::Inverted(opencv);
        leptonica = Bench::Inverted(leptonica);
    }
    // The same table exactly; the gamma curve rounds to nearest where ours rounds down.
    return Bench::Differences(ours, opencv) + Bench::Differences(ours, leptonica, 1);
}

bool AddCase(bool gray)
{
    return Bench::Add(Bench::CComparison(gray ? "levels_gray" : "levels_rgb")
        .Requires(L"Image.LevelsAdjustmentTransformer")
        .Ours([=] { Bench::ReadEveryRow(Adjusted(gray ? Bench::GrayPage() : Bench::RGBPage()).Ptr()); })
        .Theirs("opencv", [=] { Looked(gray ? Bench::GrayMat() : Bench::RGBMat()); })
        .Theirs("leptonica", [=] {
            PIX* pix = Curved(gray ? Bench::GrayPix() : Bench::RGBPix());
            pixDestroy(&pix);
        })
        .Check([=] { return Agreement(gray); }));
}

const bool registered[] = { AddCase(true), AddCase(false) };

} // namespace
