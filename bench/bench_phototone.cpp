// The photo tone steps beside their peers: the local contrast on the gray and RGB pages against OpenCV's chain of
// the same envelopes (dilate, erode and three box blurs of 171 x 171, then the same pixel step: exact), with CLAHE
// and Leptonica's pixContrastNorm as speed peers, and at radius 20 to show the cost flat in the window; shadows and
// highlights beside one Gaussian blur of sigma 60 (speed only), and at radii 15 for the same reason.
#include <map>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "icolorityconversionparams.h"
#include "ilocalcontrastparams.h"
#include "ishadowshighlightsparams.h"
#include "toolset/boxsmoothfilter.h"

namespace {

const wchar_t* const LocalContrastName = L"Image.LocalContrastTransformer";
const wchar_t* const ShadowsHighlightsName = L"Image.ShadowsHighlightsTransformer";

const Image::ILocalContrastParams* LocalContrastParams(int radius)
{
    static std::map<int, LObj::CPtr<Image::ILocalContrastParams>> made;
    auto found = made.find(radius);
    if (found == made.end()) {
        auto params = Bench::Create<Image::ILocalContrastParams>(L"Image.LocalContrastParams");
        params->SetMaxRadius(radius);
        found = made.emplace(radius, params).first;
    }
    return found->second.Ptr();
}

const Image::IShadowsHighlightsParams* ShadowsHighlightsParams(int radius)
{
    static std::map<int, LObj::CPtr<Image::IShadowsHighlightsParams>> made;
    auto found = made.find(radius);
    if (found == made.end()) {
        auto params = Bench::Create<Image::IShadowsHighlightsParams>(L"Image.ShadowsHighlightsParams");
        params->SetShadowsRadius(radius);
        params->SetHighlightsRadius(radius);
        found = made.emplace(radius, params).first;
    }
    return found->second.Ptr();
}

// Ink density, as our gray holds it, of a brightness mat.
cv::Mat Ink(const cv::Mat& brightness)
{
    cv::Mat ink;
    cv::bitwise_not(brightness, ink);
    return ink;
}

const cv::Mat& GrayInk()
{
    static const cv::Mat ink = Ink(Bench::GrayMat());
    return ink;
}

// Our gray form of the colour page.
const Image::IImage* ColourGrayPage()
{
    static const LObj::CPtr<Image::IImage> gray = [] {
        const auto params = Bench::Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
        params->SetInvertedGray(false);
        return Bench::RunByName(L"Image.ColorityConversionToGrayTransformer", Bench::RGBPage(), params.Ptr());
    }();
    return gray.Ptr();
}

// The noise estimate the transformer makes of a gray page, which sets the range threshold of the pixel step.
double NoiseSigma(bool colour)
{
    static const double sigmas[2] = { [] {
        double s = 0.0;
        Image::CBoxSmoothFilter(CSize(171, 171)).EstimateNoiseSigma(Bench::GrayPage(), s);
        return s;
    }(), [] {
        double s = 0.0;
        Image::CBoxSmoothFilter(CSize(171, 171)).EstimateNoiseSigma(ColourGrayPage(), s);
        return s;
    }() };
    return sigmas[colour ? 1 : 0];
}

// The pixel step with the default parameters and threshold T, in the 32-bit form.
void PixelStep(const cv::Mat& g, const cv::Mat& hi, const cv::Mat& lo, const cv::Mat& s, int t, cv::Mat& out)
{
    const int r = 255, w = 76, b = 127;
    int gain[256];
    for (int d = 0; d < 256; ++d) {
        const int v = d < t ? (((d * r) / t - d + t) * d) / t : (d < r ? r : d);
        gain[d] = (v * 256) / std::max(d, 1);
    }
    const int k = w / 2 + w * b;
    out.create(g.rows, g.cols, CV_8UC1);
    for (int y = 0; y < g.rows; ++y) {
        const uint8_t *gr = g.ptr<uint8_t>(y), *hr = hi.ptr<uint8_t>(y), *lr = lo.ptr<uint8_t>(y), *sr = s.ptr<uint8_t>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < g.cols; ++x) {
            const int value = 255 - (((255 - sr[x]) * (256 - w) + k + (sr[x] - gr[x]) * gain[hr[x] - lr[x]]) >> 8);
            o[x] = static_cast<uint8_t>(std::min(255, std::max(0, value)));
        }
    }
}

// The chain on an ink image with the window of the radius: the corrected ink.
cv::Mat OpenCVChain(const cv::Mat& ink, int radius, bool colour = false)
{
    const int n = 2 * radius + 1;
    const cv::Mat window = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
    cv::Mat mx, mn, smx, smn, s, out;
    cv::dilate(ink, mx, window);
    cv::erode(ink, mn, window);
    cv::blur(mx, smx, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    cv::blur(mn, smn, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    cv::blur(ink, s, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    PixelStep(ink, smx, smn, s, static_cast<int>(90 + (100 * NoiseSigma(colour)) * 0.1), out);
    return out;
}

// Our gray form of the colour page, as ink.
const cv::Mat& OurColourInk()
{
    static const cv::Mat ink = [] {
        const Bench::CBytes bytes = Bench::Bytes(ColourGrayPage());
        return cv::Mat(Bench::PageHeight, Bench::PageWidth, CV_8UC1, const_cast<uint8_t*>(bytes.data())).clone();
    }();
    return ink;
}

// Colour: the gray form (OpenCV's own, or ours for the check), the chain, and the change carried into the
// channels.
cv::Mat OpenCVColourChain(int radius, bool ourGray = false)
{
    cv::Mat brightness;
    if (!ourGray) {
        cv::cvtColor(Bench::RGBMat(), brightness, cv::COLOR_BGR2GRAY);
    }
    const cv::Mat ink = ourGray ? OurColourInk() : Ink(brightness);
    const cv::Mat corrected = OpenCVChain(ink, radius, true);
    cv::Mat lift, drop, out;
    cv::subtract(ink, corrected, lift);
    cv::subtract(corrected, ink, drop);
    cv::Mat lift3, drop3;
    cv::cvtColor(lift, lift3, cv::COLOR_GRAY2BGR);
    cv::cvtColor(drop, drop3, cv::COLOR_GRAY2BGR);
    cv::add(Bench::RGBMat(), lift3, out);
    cv::subtract(out, drop3, out);
    return out;
}

void Clahe(const cv::Mat& gray)
{
    static const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE();
    cv::Mat out;
    clahe->apply(gray, out);
}

void ContrastNorm()
{
    PIX* out = pixContrastNorm(nullptr, Bench::GrayPix(), 171, 171, 50, 2, 2);
    pixDestroy(&out);
}

void GaussianBlur60(const cv::Mat& gray)
{
    cv::Mat out;
    cv::GaussianBlur(gray, out, cv::Size(0, 0), 60);
}

const bool registered = [] {
    for (const int radius : { 85, 20 }) {
        const std::string suffix = radius == 85 ? "" : "_r" + std::to_string(radius);
        Bench::Add(Bench::CComparison("local_contrast_gray" + suffix)
                .Requires(LocalContrastName)
                .Ours([=] {
                    Bench::ReadEveryRow(
                        Bench::RunByName(LocalContrastName, Bench::GrayPage(), LocalContrastParams(radius)).Ptr());
                })
                .Theirs("opencv-chain", [=] { OpenCVChain(GrayInk(), radius); })
                .Theirs("opencv-clahe", [] { Clahe(Bench::GrayMat()); })
                .Theirs("leptonica", [] { ContrastNorm(); })
                .Check([=] {
                    return Bench::Differences(
                        Bench::Bytes(Bench::RunByName(LocalContrastName, Bench::GrayPage(), LocalContrastParams(radius)).Ptr()),
                        Bench::Bytes(OpenCVChain(GrayInk(), radius)));
                }));
    }
    Bench::Add(Bench::CComparison("local_contrast_rgb")
            .Requires(LocalContrastName)
            .Ours([] {
                Bench::ReadEveryRow(Bench::RunByName(LocalContrastName, Bench::RGBPage(), LocalContrastParams(85)).Ptr());
            })
            .Theirs("opencv-chain", [] { OpenCVColourChain(85); })
            .Check([] {
                // OpenCV's gray form of colour rounds its own luma weights, so the check starts from ours.
                return Bench::Differences(
                    Bench::Bytes(Bench::RunByName(LocalContrastName, Bench::RGBPage(), LocalContrastParams(85)).Ptr()),
                    Bench::Bytes(OpenCVColourChain(85, true)));
            }));
    for (const int radius : { 60, 15 }) {
        const std::string suffix = radius == 60 ? "" : "_r" + std::to_string(radius);
        Bench::Add(Bench::CComparison("shadows_highlights_gray" + suffix)
                .Requires(ShadowsHighlightsName)
                .Ours([=] {
                    Bench::ReadEveryRow(
                        Bench::RunByName(ShadowsHighlightsName, Bench::GrayPage(), ShadowsHighlightsParams(radius)).Ptr());
                })
                .Theirs("opencv-gauss60", [] { GaussianBlur60(Bench::GrayMat()); }));
        Bench::Add(Bench::CComparison("shadows_highlights_rgb" + suffix)
                .Requires(ShadowsHighlightsName)
                .Ours([=] {
                    Bench::ReadEveryRow(
                        Bench::RunByName(ShadowsHighlightsName, Bench::RGBPage(), ShadowsHighlightsParams(radius)).Ptr());
                })
                .Theirs("opencv-gauss60", [] {
                    cv::Mat gray;
                    cv::cvtColor(Bench::RGBMat(), gray, cv::COLOR_BGR2GRAY);
                    GaussianBlur60(gray);
                }));
    }
    return true;
}();

} // namespace
