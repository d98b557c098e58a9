// Auto contrast, auto levels, the unsharp mask and the sigma filter beside OpenCV and Leptonica, A4 pages.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "iautocontrastparams.h"
#include "iautolevelsparams.h"
#include "isigmafilterparams.h"
#include "iunsharpmaskparams.h"

namespace {

using Bench::CBytes;

// Keeps one parameter object per type T, made and filled on the first call and handed out again on
// later ones. The static belongs to the type and not to the name, so a second call with the same T
// but another name or setter would get the first object back.
template <class T> const T* Params(const wchar_t* name, void (*set)(T*))
{
    static LObj::CPtr<T> params;
    if (params.IsNull()) {
        params = Bench::Create<T>(name);
        set(params.Ptr());
    }
    return params.Ptr();
}

const LObj::IObject* ContrastParams()
{
    // This one percent is the share OpenCVAutoContrast cuts as 1.0 * 0.01, and the agreement check
    // of the two needs them equal.
    return Params<Image::IAutoContrastParams>(L"Image.AutoContrastParams", [](Image::IAutoContrastParams* p) { p->SetClipPercent(1.0); });
}

const LObj::IObject* LevelsParams()
{
    return Params<Image::IAutoLevelsTransformerParams>(L"Image.AutoLevelsTransformerParamsClass", [](Image::IAutoLevelsTransformerParams* p) {
        p->SetSkewedMainClipPercent(12.0);
        p->SetSkewedTailClipPercent(1.1);
        p->SetBalancedClipPercent(0.1);
        p->SetSkewThreshold(75.0);
    });
}

// OpenCV's road of the same cuts: its histogram, the auto-contrast rule on brightness, a table, the look-up.
cv::Mat OpenCVAutoContrast(const cv::Mat& gray)
{
    cv::Mat histogram;
    const int size = 256, channel = 0;
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    cv::calcHist(&gray, 1, &channel, cv::Mat(), histogram, 1, &size, ranges);
    // The count leaves out bin 255, so the cut below is a share of the pixels darker than full
    // white.
    int64_t n = 0;
    for (int i = 0; i < 255; ++i) {
        n += static_cast<int64_t>(histogram.at<float>(i));
    }
    const int64_t t = static_cast<int64_t>(static_cast<double>(n) * 1.0 * 0.01);
    int low = 0, kHigh = 255;
    for (int64_t i = 0, sum = 0; i < 255; ++i) {
        // The black level is the first one whose running count passes t. With counts 50, 40 and 30
        // and t = 80 the sums run 50, 90, so low becomes 1.
        if ((sum += static_cast<int64_t>(histogram.at<float>(static_cast<int>(i)))) > t) {
            low = static_cast<int>(i);
            break;
        }
    }
    for (int64_t k = 0, sum = 0; k < 255; ++k) {
        // Counted down from 255 with bin 255 included, so kHigh is a distance from white and the
        // level itself is 255 - kHigh.
        if ((sum += static_cast<int64_t>(histogram.at<float>(255 - static_cast<int>(k)))) > t) {
            kHigh = static_cast<int>(k);
            break;
        }
    }
    // The comparison is done first and gives 1 when both levels meet. With low 200 and kHigh 55
    // the white level would also be 200; kHigh drops to 54, white becomes 201, and the division
    // below has no zero divisor.
    kHigh -= 255 - kHigh == low;
    const int black = low, white = 255 - kHigh;
    cv::Mat table(1, 256, CV_8U), out;
    for (int v = 0; v < 256; ++v) {
        // The levels adjustment with midtone 0.5: a straight line between the two levels.
        const double x = std::min(1.0, std::max(0.0, (v - black) / double(white - black)));
        // Rounds to the nearest level: with black 20 and white 220, brightness 120 gives x = 0.5,
        // then 127.5 + 0.5, so 128.
        table.data[v] = static_cast<uint8_t>(std::floor(x * 255 + 0.5));
    }
    cv::LUT(gray, table, out);
    return out;
}

const LObj::IObject* UnsharpParams()
{
    return Params<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams", [](Image::IUnsharpMaskParams* p) {
        p->SetSigma(3);
        p->SetAmount(2);
    });
}

cv::Mat OpenCVUnsharp(const cv::Mat& page)
{
    cv::Mat blurred, out;
    // The empty size lets OpenCV derive the kernel from sigma 3, the sigma that UnsharpParams
    // sets.
    cv::GaussianBlur(page, blurred, cv::Size(), 3);
    // 3 * page - 2 * blurred equals page + 2 * (page - blurred), the amount 2 of UnsharpParams. A
    // pixel of 200 over a blurred 180 becomes 240, and results outside 0 to 255 are saturated.
    cv::addWeighted(page, 3, blurred, -2, 0, out);
    return out;
}

// The mean absolute difference of two pages' bytes.
double MeanDifference(const CBytes& a, const CBytes& b)
{
    double sum = 0;
    // The size of a bounds the loop, so b must hold at least as many bytes.
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(a[i] - b[i]);
    }
    return sum / static_cast<double>(a.size());
}

const LObj::IObject* SigmaParams()
{
    return Params<Image::ISigmaFilterParams>(L"Image.SigmaFilterParams", [](Image::ISigmaFilterParams* p) { p->SetRadius(25); });
}

// Pages come in as functions because the comparison is built during static initialisation; the
// pages are then made when a run or check first asks for them.
Bench::CComparison Unsharp(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), bool gray)
{
    return Bench::CComparison(operation)
        .Requires(L"Image.UnsharpMaskFilter")
        .Ours([page] { Bench::ReadEveryRow(Bench::RunByName(L"Image.UnsharpMaskFilter", page(), UnsharpParams()).Ptr()); })
        .Theirs("opencv", [mat] { OpenCVUnsharp(mat()); })
        .Theirs("leptonica", [gray] {
            PIX* out = gray ? pixUnsharpMaskingGray(Bench::GrayPix(), 9, 2.0f) : pixUnsharpMasking(Bench::RGBPix(), 9, 2.0f);
            pixDestroy(&out);
        })
        .Check([page, mat, gray] {
            // A recursive Gaussian beside a sampled one: the mean difference stays under 3 levels.
            const CBytes ours = Bench::Bytes(Bench::RunByName(L"Image.UnsharpMaskFilter", page(), UnsharpParams()).Ptr());
            const CBytes theirs = Bench::Bytes(OpenCVUnsharp(mat()));
            // Our gray page stores ink, 255 minus brightness, so OpenCV's gray result is inverted
            // first. Colour bytes run the same way on both sides and are compared directly.
            const double mean = MeanDifference(ours, gray ? Bench::Inverted(theirs) : theirs);
            return mean < 3 ? std::string() : "mean difference " + std::to_string(mean);
        });
}

// The initialisers run in order during static initialisation, and that order is kept in the
// registry.
const bool registered[] = {
    Bench::Add(Bench::CComparison("gray_auto_contrast")
            .Requires(L"Image.AutoContrastTransformer")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.AutoContrastTransformer", Bench::GrayPage(), ContrastParams()).Ptr()); })
            .Theirs("opencv", [] { OpenCVAutoContrast(Bench::GrayMat()); })
            .Check([] {
                const CBytes ours = Bench::Bytes(Bench::RunByName(L"Image.AutoContrastTransformer", Bench::GrayPage(), ContrastParams()).Ptr());
                // One level of tolerance leaves room for a different rounding of the stretched
                // value.
                return Bench::Differences(ours, Bench::Inverted(Bench::Bytes(OpenCVAutoContrast(Bench::GrayMat()))), 1);
            })),
    Bench::Add(Bench::CComparison("gray_auto_levels")
            .Requires(L"Image.AutoLevelsTransformer")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.AutoLevelsTransformer", Bench::GrayPage(), LevelsParams()).Ptr()); })
            .Theirs("opencv", [] { OpenCVAutoContrast(Bench::GrayMat()); })),
    Bench::Add(Unsharp("gray_unsharp", Bench::GrayPage, Bench::GrayMat, true)),
    Bench::Add(Unsharp("rgb_unsharp", Bench::RGBPage, Bench::RGBMat, false)),
    // Other algorithms: speed peers only. The check is the filter's own rule on a uniform page: 4 (v >> 2).
    Bench::Add(Bench::CComparison("gray_sigma_r25")
            .Requires(L"Image.SigmaFilter")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.SigmaFilter", Bench::GrayPage(), SigmaParams()).Ptr()); })
            .Theirs("opencv-median51", [] { cv::Mat out; cv::medianBlur(Bench::GrayMat(), out, 51); })
            .Theirs("opencv-bilateral9", [] { cv::Mat out; cv::bilateralFilter(Bench::GrayMat(), out, 9, 25, 5); })
            .Theirs("leptonica-bilateral", [] { PIX* out = pixBilateralGray(Bench::GrayPix(), 5.0f, 25.0f, 10, 1); pixDestroy(&out); })
            .Check([] {
                const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
                // A uniform page makes the result predictable: 201 >> 2 is 50, and 4 * 50 gives
                // the 200 expected below for each byte.
                const auto uniform = services->CreateFilledGrayImage(Bench::GrayPage()->GetImageInfo().Ptr(), 201);
                const CBytes out = Bench::Bytes(Bench::RunByName(L"Image.SigmaFilter", uniform.Ptr(), SigmaParams()).Ptr());
                return Bench::Differences(out, CBytes(out.size(), 200));
            })),
};

} // namespace
