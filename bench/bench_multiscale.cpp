// The min-max pyramid and multiscale local contrast beside their peers: the 2 x 2 minimum and maximum against
// Leptonica's pixScaleGrayMinMax (exact), the rounded mean against OpenCV's INTER_AREA halving (within 1), the
// doubling beside pyrUp, the pyramid of the gray page beside three pyrDown chains and its level image beside one
// pyrUp chain of the padded size; the transformer on the gray and RGB pages beside CLAHE (speed only), with the
// default sigmas and with four times wider ones.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "imultiscalelocalcontrastparams.h"
#include "toolset/minmaxpyramid.h"

namespace {

// The gray page as brightness, the bytes OpenCV and Leptonica hold, so that minimum means minimum for all three.
const Image::IImage* BrightnessPage()
{
    static const LObj::CPtr<Image::IImage> page = [] {
        const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
        LObj::CPtr<Image::IImage> image = services->CreateWritableCopy(Bench::GrayPage(), 4);
        const LObj::CPtr<Image::IGrayImageWriter> writer(
            dynamic_cast<Image::IGrayImageWriter*>(image->GetWriter().Ptr()));
        const cv::Mat& mat = Bench::GrayMat();
        for (int y = 0; y < mat.rows; ++y) {
            std::copy(mat.ptr<uint8_t>(y), mat.ptr<uint8_t>(y) + mat.cols,
                reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)));
            writer->ReleaseLine(y);
        }
        return image;
    }();
    return page.Ptr();
}

Bench::CBytes LeptonicaHalving(l_int32 type)
{
    PIX* out = pixScaleGrayMinMax(Bench::GrayPix(), 2, 2, type);
    const Bench::CBytes bytes = Bench::Bytes(out);
    pixDestroy(&out);
    return bytes;
}

cv::Mat AreaHalving()
{
    cv::Mat out;
    cv::resize(Bench::GrayMat(), out, cv::Size(Bench::PageWidth / 2, Bench::PageHeight / 2), 0, 0, cv::INTER_AREA);
    return out;
}

// The multiscale transformer's pyramid of the page: all levels but the last, the page padded to their multiple.
int PyramidLevels()
{
    const LObj::CPtr<Image::IImageInfo> info = Bench::GrayPage()->GetImageInfo();
    return Image::CountPyramidLevels(info.Ptr()) - 1;
}

const cv::Mat& PaddedMat()
{
    static const cv::Mat padded = [] {
        const int unit = 1 << PyramidLevels();
        const int w = (Bench::PageWidth + unit - 1) / unit * unit, h = (Bench::PageHeight + unit - 1) / unit * unit;
        cv::Mat out;
        cv::copyMakeBorder(Bench::GrayMat(), out, 0, h - Bench::PageHeight, 0, w - Bench::PageWidth, cv::BORDER_REPLICATE);
        return out;
    }();
    return padded;
}

void PyrDownChain()
{
    cv::Mat level = PaddedMat();
    for (int i = 0; i < PyramidLevels(); ++i) {
        cv::Mat down;
        cv::pyrDown(level, down);
        level = down;
    }
}

const Image::CMinMaxPyramid& PagePyramid()
{
    static const Image::CMinMaxPyramid pyramid(Bench::GrayPage(), PyramidLevels(), 55);
    return pyramid;
}

// The transformer's parameters: the defaults, or both sigmas four times wider.
const Image::IMultiscaleLocalContrastParams* MultiscaleParams(bool wide)
{
    static const auto defaults = Bench::Create<Image::IMultiscaleLocalContrastParams>(L"Image.MultiscaleLocalContrastParams");
    static const auto wider = [] {
        auto params = Bench::Create<Image::IMultiscaleLocalContrastParams>(L"Image.MultiscaleLocalContrastParams");
        params->SetPreSmoothingSigma(4 * params->GetPreSmoothingSigma());
        params->SetLevelSmoothingSigma(4 * params->GetLevelSmoothingSigma());
        return params;
    }();
    return wide ? wider.Ptr() : defaults.Ptr();
}

void Clahe(const cv::Mat& gray)
{
    static const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE();
    cv::Mat out;
    clahe->apply(gray, out);
}

// CLAHE of colour: on the lightness of Lab, and back.
void ColourClahe()
{
    cv::Mat lab;
    cv::cvtColor(Bench::RGBMat(), lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    static const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE();
    clahe->apply(planes[0], planes[0]);
    cv::merge(planes, lab);
    cv::Mat out;
    cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
}

const bool registered = [] {
    Bench::Add(Bench::CComparison("pyramid_reduce_min")
            .Ours([] { Image::ReduceMin(BrightnessPage()); }, "tessel-routine")
            .Theirs("leptonica", [] {
                PIX* out = pixScaleGrayMinMax(Bench::GrayPix(), 2, 2, L_CHOOSE_MIN);
                pixDestroy(&out);
            })
            .Check([] {
                return Bench::Differences(Bench::Bytes(Image::ReduceMin(BrightnessPage()).Ptr()), LeptonicaHalving(L_CHOOSE_MIN));
            }));
    Bench::Add(Bench::CComparison("pyramid_reduce_max")
            .Ours([] { Image::ReduceMax(BrightnessPage()); }, "tessel-routine")
            .Theirs("leptonica", [] {
                PIX* out = pixScaleGrayMinMax(Bench::GrayPix(), 2, 2, L_CHOOSE_MAX);
                pixDestroy(&out);
            })
            .Check([] {
                return Bench::Differences(Bench::Bytes(Image::ReduceMax(BrightnessPage()).Ptr()), LeptonicaHalving(L_CHOOSE_MAX));
            }));
    // Both round the mean of four: the area halving once, ours at each of its two halvings (up).
    Bench::Add(Bench::CComparison("pyramid_reduce_mean")
            .Ours([] { Image::ReduceMean(BrightnessPage()); }, "tessel-routine")
            .Theirs("opencv", [] { AreaHalving(); })
            .Check([] {
                return Bench::Differences(Bench::Bytes(Image::ReduceMean(BrightnessPage()).Ptr()), Bench::Bytes(AreaHalving()), 1);
            }));
    // Speed only: pyrUp's 5-tap kernel is not the 3 : 1 interpolation.
    Bench::Add(Bench::CComparison("pyramid_expand_twice")
            .Ours([] { Image::ExpandTwice(BrightnessPage()); }, "tessel-routine")
            .Theirs("opencv", [] {
                cv::Mat out;
                cv::pyrUp(Bench::GrayMat(), out);
            }));
    Bench::Add(Bench::CComparison("minmax_pyramid_page")
            .Ours([] { Image::CMinMaxPyramid(Bench::GrayPage(), PyramidLevels(), 55); }, "tessel-routine")
            .Theirs("opencv", [] {
                PyrDownChain();
                PyrDownChain();
                PyrDownChain();
            }));
    Bench::Add(Bench::CComparison("minmax_level_image_page")
            .Ours([] { PagePyramid().BuildLevelImage(4, 128); }, "tessel-routine")
            .Theirs("opencv", [] {
                cv::Mat level(PaddedMat().rows >> PyramidLevels(), PaddedMat().cols >> PyramidLevels(), CV_8UC1, cv::Scalar(128));
                for (int i = PyramidLevels() - 1; i >= 0; --i) {
                    cv::Mat up;
                    cv::pyrUp(level, up);
                    level = up;
                }
            }));
    for (const bool wide : { false, true }) {
        const std::string sigmas = wide ? "_wide_sigmas" : "";
        Bench::Add(Bench::CComparison("multiscale_local_contrast_gray" + sigmas)
                .Ours([wide] {
                    Bench::ReadEveryRow(Bench::RunByName(L"Image.MultiscaleLocalContrastTransformer", Bench::GrayPage(),
                        MultiscaleParams(wide)).Ptr());
                })
                .Theirs("opencv-clahe", [] { Clahe(Bench::GrayMat()); })
                .Requires(L"Image.MultiscaleLocalContrastTransformer"));
        Bench::Add(Bench::CComparison("multiscale_local_contrast_rgb" + sigmas)
                .Ours([wide] {
                    Bench::ReadEveryRow(Bench::RunByName(L"Image.MultiscaleLocalContrastTransformer", Bench::RGBPage(),
                        MultiscaleParams(wide)).Ptr());
                })
                .Theirs("opencv-clahe", [] { ColourClahe(); })
                .Requires(L"Image.MultiscaleLocalContrastTransformer"));
    }
    return true;
}();

} // namespace
