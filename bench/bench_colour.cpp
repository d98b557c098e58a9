// Histogram equalization, colour suppression and colour clusterization beside OpenCV and Leptonica, A4 pages.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "color/colorsuppressfilter.h"
#include "icolorclusterizationparams.h"
#include "icolorsupressionparams.h"

namespace {

using Bench::CBytes;

// Serves the gray and the RGB page alike; the transformer is run without parameters.
LObj::CPtr<Image::IImage> Equalized(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.HistogramEqualizationTransformer", page, nullptr);
}

// Leptonica's copy of the ink page: ours equalizes the ink density as it is stored.
PIX* InkPix()
{
    // Inverted once, v to 255 - v, and kept for the whole run. The static pointer owns it, so
    // callers must not destroy it.
    static PIX* ink = pixInvert(nullptr, Bench::GrayPix());
    return ink;
}

// Takes over the PIX and destroys it once the bytes are copied, so a call that makes a new image
// can be passed straight in. Never pass it a shared page such as InkPix().
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    pixDestroy(&pix);
    return bytes;
}

void OpenCVLightnessEqualization()
{
    cv::Mat hls;
    cv::cvtColor(Bench::RGBMat(), hls, cv::COLOR_BGR2HLS);
    std::vector<cv::Mat> planes;
    cv::split(hls, planes);
    // The planes come in the order hue, lightness, saturation, so index 1 is the lightness. It is
    // equalized in place, while hue and saturation go back into the merge as they were.
    cv::equalizeHist(planes[1], planes[1]);
    cv::merge(planes, hls);
    cv::Mat out;
    cv::cvtColor(hls, out, cv::COLOR_HLS2BGR);
}

const Image::IColorSupressionParams* SuppressionParams()
{
    // One object with the settings it was created with serves all runs. The static pointer keeps
    // it alive behind the raw pointer that is returned.
    static const auto params = Bench::Create<Image::IColorSupressionParams>(L"Image.ColorSupressionParams");
    return params.Ptr();
}

// The same passes in OpenCV: HLS, the three morphological and mean filters, back.
void OpenCVSuppressionChain()
{
    cv::Mat hls, a, b, c, d, out;
    cv::cvtColor(Bench::RGBMat(), hls, cv::COLOR_BGR2HLS);
    std::vector<cv::Mat> planes;
    cv::split(hls, planes);
    // Lightness is widened by 5x5, then narrowed by 3x3, and is also averaged on its own;
    // saturation is widened by 3x3. The filtered planes are not merged back, so this chain stands
    // for the amount of work and not for a result to compare.
    cv::dilate(planes[1], a, cv::Mat::ones(5, 5, CV_8U));
    cv::erode(a, b, cv::Mat::ones(3, 3, CV_8U));
    cv::dilate(planes[2], c, cv::Mat::ones(3, 3, CV_8U));
    cv::blur(planes[1], d, cv::Size(3, 3));
    cv::cvtColor(hls, out, cv::COLOR_HLS2BGR);
}

// A map to filter: the gray page's ink.
const Image::IImage* MapPage() { return Bench::GrayPage(); }

void MapFilters()
{
    const LObj::CPtr<Image::IImageInfo> info = MapPage()->GetImageInfo();
    // A radius of 2 means a 5x5 window, as the comparison in MapFiltersAgree shows. The result is
    // held in a variable because the next filter reads it through a raw pointer.
    const auto widened = Image::MaxFilter(MapPage(), 2, info.Ptr());
    Image::MinFilter(widened.Ptr(), info.Ptr());
    Image::MaxFilter(MapPage(), 1, info.Ptr());
    Image::MeanFilter(MapPage(), info.Ptr());
}

// OpenCV's filters on the same bytes: the maximum of the clipped window is its replicated border's.
std::string MapFiltersAgree()
{
    const LObj::CPtr<Image::IImageInfo> info = MapPage()->GetImageInfo();
    const CBytes bytes = Bench::Bytes(MapPage());
    // The Mat only wraps the vector's memory, so bytes must outlive it. The constructor wants a
    // non-const pointer, hence the cast; the filters below read the map and write to other
    // matrices.
    const cv::Mat map(Bench::PageHeight, Bench::PageWidth, CV_8UC1, const_cast<uint8_t*>(bytes.data()));
    cv::Mat widened, closed, mean;
    cv::dilate(map, widened, cv::Mat::ones(5, 5, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::erode(widened, closed, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    // blur rounds and counts the constant border as 0; ours truncates the same sum.
    cv::boxFilter(map, mean, CV_8U, cv::Size(3, 3), cv::Point(-1, -1), true, cv::BORDER_CONSTANT);
    const auto ours = Image::MaxFilter(MapPage(), 2, info.Ptr());
    // The maximum followed by the minimum must match exactly, while the mean may differ by 1
    // because of the rounding: a window sum of 14 gives 14 / 9 = 1.56, which is 2 rounded and 1
    // truncated.
    return Bench::Differences(Bench::Bytes(Image::MinFilter(ours.Ptr(), info.Ptr()).Ptr()), Bench::Bytes(closed))
        + Bench::Differences(Bench::Bytes(Image::MeanFilter(MapPage(), info.Ptr()).Ptr()), Bench::Bytes(mean), 1);
}

const Image::IColorClusterizationParams* ClusterParams()
{
    // Built on first use and then shared by the gray and RGB runs, so both cluster with the same
    // percent setting.
    static const auto params = [] {
        const auto made = Bench::Create<Image::IColorClusterizationParams>(L"Image.ColorClusterizationParams");
        made->SetPercent(50);
        return made;
    }();
    return params.Ptr();
}

void OpenCVGrayTable()
{
    cv::Mat histogram;
    const int size = 256;
    // The upper bound is exclusive in OpenCV, so it has to be 256 for the value 255 to be counted;
    // with 256 bins each gray level then has its own.
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    const int channel = 0;
    // calcHist expects an array of images; the address of the one page with a count of 1 serves as
    // that array.
    cv::calcHist(&Bench::GrayMat(), 1, &channel, cv::Mat(), histogram, 1, &size, ranges);
    cv::Mat table(1, 256, CV_8U), out;
    for (int i = 0; i < 256; ++i) {
        // The table maps each level to itself, so the lookup leaves the gray values as they are
        // and only its cost matters.
        table.data[i] = static_cast<uint8_t>(i);
    }
    cv::LUT(Bench::GrayMat(), table, out);
}

// The entries of a braced list are evaluated from left to right, so the comparisons are registered
// in the order written. Those marked as speed only carry no Check.
const bool registered[] = {
    Bench::Add(Bench::CComparison("gray_equalize")
            .Requires(L"Image.HistogramEqualizationTransformer")
            .Ours([] { Bench::ReadEveryRow(Equalized(Bench::GrayPage()).Ptr()); })
            .Theirs("opencv", [] { cv::Mat out; cv::equalizeHist(Bench::GrayMat(), out); })
            .Theirs("leptonica", [] { PIX* out = pixEqualizeTRC(nullptr, InkPix(), 1.0, 1); pixDestroy(&out); })
            .Check([] {
                // The arguments 1.0 and 1 ask Leptonica for full equalization with each pixel
                // counted in the histogram. Both sides start from ink density, so neither result
                // needs inverting, and a difference of one level is allowed.
                return Bench::Differences(Bench::Bytes(Equalized(Bench::GrayPage()).Ptr()),
                    LeptonicaBytes(pixEqualizeTRC(nullptr, InkPix(), 1.0, 1)), 1);
            })),
    // OpenCV's HLS has other scales: speed only.
    Bench::Add(Bench::CComparison("rgb_equalize")
            .Requires(L"Image.HistogramEqualizationTransformer")
            .Ours([] { Bench::ReadEveryRow(Equalized(Bench::RGBPage()).Ptr()); })
            .Theirs("opencv", OpenCVLightnessEqualization)),
    Bench::Add(Bench::CComparison("rgb_color_suppression")
            .Requires(L"Image.ColorSupressionTransformer")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.ColorSupressionTransformer", Bench::RGBPage(), SuppressionParams()).Ptr()); })
            .Theirs("opencv", OpenCVSuppressionChain)),
    Bench::Add(Bench::CComparison("suppression_map_filters")
            .Ours(MapFilters, "tessel-routine")
            .Theirs("opencv", [] {
                // The passes follow MapFilters one for one: maximum 5x5, minimum 3x3 of that
                // result, maximum 3x3 and mean 3x3. The mean counts the outside as 0, as the
                // agreement check does.
                cv::Mat a, b, c, d;
                cv::dilate(Bench::GrayMat(), a, cv::Mat::ones(5, 5, CV_8U));
                cv::erode(a, b, cv::Mat::ones(3, 3, CV_8U));
                cv::dilate(Bench::GrayMat(), c, cv::Mat::ones(3, 3, CV_8U));
                cv::blur(Bench::GrayMat(), d, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_CONSTANT);
            })
            .Check(MapFiltersAgree)),
    // Other rules of clustering: speed only.
    Bench::Add(Bench::CComparison("gray_clusterize")
            .Requires(L"Image.Colorclusterizator")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.Colorclusterizator", Bench::GrayPage(), ClusterParams()).Ptr()); })
            .Theirs("opencv", OpenCVGrayTable)),
    Bench::Add(Bench::CComparison("rgb_clusterize")
            .Requires(L"Image.Colorclusterizator")
            .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.Colorclusterizator", Bench::RGBPage(), ClusterParams()).Ptr()); })
            .Theirs("leptonica", [] { PIX* out = pixMedianCutQuantGeneral(Bench::RGBPix(), 0, 0, 10, 5, 1, 0); pixDestroy(&out); })
            .Theirs("leptonica-octree", [] { PIX* out = pixOctreeQuantNumColors(Bench::RGBPix(), 10, 0); pixDestroy(&out); })),
};

} // namespace
