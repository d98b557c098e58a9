// Brightness and contrast, colour filtration's two heaviest steps and painting beside OpenCV and Leptonica,
// A4 pages.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "color/colorfilter.h"
#include "color/filtercolorbinarizationfetcher.h"
#include "color/hslimagefetcher.h"
#include "common/lazyimage.h"
#include "ibrightnesscontrastcorrectionparams.h"
#include "ipaintingparams.h"
#include "tone/brightnesscontrastcorrector.h"

namespace {

using Bench::CBytes;

// Brightness 20, contrast 30, shadows -20.
const int settings[Image::BC_Count] = { 20, 30, 0, 0, -20 };

// Builds the parameter object on the first call and keeps it for the rest of the run. The static
// holds the reference, so callers borrow the pointer and must not release it. Only entries 0, 1
// and 4 of the settings are passed on. CorrectionTable hands over the whole array, so a nonzero
// entry 2 or 3 would reach OpenCV's side alone.
const LObj::IObject* CorrectionParams()
{
    static const LObj::CPtr<Image::IBrightnessContrastCorrectionParams> params = [] {
        const auto made = Bench::Create<Image::IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
        made->SetBrightness(settings[0]);
        made->SetContrast(settings[1]);
        made->SetShadows(settings[4]);
        return made;
    }();
    return params.Ptr();
}

// The brightness table of the settings, for OpenCV's lookup.
const cv::Mat& CorrectionTable()
{
    static const cv::Mat table = [] {
        int32_t offsets[Image::BC_Count][256];
        Image::BuildBrightnessContrastCurves(settings, offsets);
        cv::Mat made(1, 256, CV_8UC1);
        // The fold writes through the raw data pointer, so the matrix must already be allocated.
        // One row of 256 one-byte entries is contiguous, one entry per brightness.
        Image::FoldBrightnessContrastCurves(offsets, made.data);
        return made;
    }();
    return table;
}

LObj::CPtr<Image::IImage> Corrected(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.BrightnessContrastCorrectionTransformer", page, CorrectionParams());
}

// A one-channel table is applied by cv::LUT to each channel of the page, so the same call serves
// gray and RGB.
cv::Mat Looked(const cv::Mat& page)
{
    cv::Mat out;
    cv::LUT(page, CorrectionTable(), out);
    return out;
}

// Each lambda captures the flag by value and fetches its page only when it runs. The check
// recomputes both results instead of reusing those of the timed runs.
bool AddCorrection(bool gray)
{
    return Bench::Add(Bench::CComparison(gray ? "brightness_contrast_gray" : "brightness_contrast_rgb")
        .Requires(L"Image.BrightnessContrastCorrectionTransformer")
        .Ours([=] { Bench::ReadEveryRow(Corrected(gray ? Bench::GrayPage() : Bench::RGBPage()).Ptr()); })
        .Theirs("opencv", [=] { Looked(gray ? Bench::GrayMat() : Bench::RGBMat()); })
        // Another curve: speed only.
        .Theirs("leptonica", [=] { PIX* out = pixContrastTRC(nullptr, gray ? Bench::GrayPix() : Bench::RGBPix(), 0.5); pixDestroy(&out); })
        .Check([=] {
            const CBytes ours = Bench::Bytes(Corrected(gray ? Bench::GrayPage() : Bench::RGBPage()).Ptr());
            const CBytes opencv = Bench::Bytes(Looked(gray ? Bench::GrayMat() : Bench::RGBMat()));
            // OpenCV's gray result is brightness while ours is ink, so it is inverted after the
            // lookup. Colour bytes compare as they are.
            return Bench::Differences(ours, gray ? Bench::Inverted(opencv) : opencv);
        }));
}

const Image::IRegion* WholePage()
{
    static const LObj::CPtr<Image::IRegion> region = [] {
        const auto made = Bench::Create<Image::IRegion>(L"Image.Region");
        made->SetRect(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight));
        return made;
    }();
    return region.Ptr();
}

// The filter is constructed within the routine, so its setup is measured together with the
// smoothing.
void SmoothPage()
{
    const Image::CColorFilter filter(Bench::RGBPage(), WholePage(), 0, 2);
    filter.SmoothByLightness(Bench::RGBPage());
}

// Colour 0's hue window (red) at any lightness, through the lazy HSL image.
void HueMask()
{
    // The local pointer keeps the HSL image alive while the mask image, which gets only a raw
    // pointer to it, is being read.
    const LObj::CPtr<Image::IImage> hsl = Image::LazyImage(new Image::CHSLImageFetcher(Bench::RGBPage(), WholePage()));
    Bench::ReadEveryRow(Image::LazyImage(new Image::CFilterColorBinarizationFetcher(Bench::RGBPage(), hsl.Ptr(), WholePage(), 0, 255)).Ptr());
}

// Red lies on both sides of hue 0, so it takes two ranges joined by OR: hue 5 falls in the first,
// 230 in the second, 100 in neither. The channels are in the order H, L, S, so the last lower
// bound of 1 drops pure grays, whose hue of 0 would otherwise count as red.
void OpenCVHueMask()
{
    cv::Mat hls, low, high, out;
    cv::cvtColor(Bench::RGBMat(), hls, cv::COLOR_BGR2HLS_FULL);
    cv::inRange(hls, cv::Scalar(0, 0, 1), cv::Scalar(15, 255, 255), low);
    cv::inRange(hls, cv::Scalar(212, 0, 1), cv::Scalar(255, 255, 255), high);
    cv::bitwise_or(low, high, out);
}

// 300 text-line boxes down the page.
std::vector<LObj::CRect> Boxes()
{
    std::vector<LObj::CRect> boxes;
    for (int i = 0; i < 300; ++i) {
        // Box 0 is (150, 100, 1950, 108) and box 10 is (220, 210, 1490, 218). A step of 11 with a
        // height of 8 leaves three free rows between boxes, so they never overlap and painting
        // order does not matter. The last box ends at row 3397 and no right edge exceeds 2249; the
        // page must cover that, since OpenCV rejects a rectangle outside its matrix.
        const int top = 100 + i * 11, left = 150 + (i * 37) % 300;
        boxes.push_back(LObj::CRect(left, top, left + 1800 - (i * 53) % 600, top + 8));
    }
    return boxes;
}

// Wraps each box in a region of its own, painted black, and keeps the finished set for later
// calls. Painted therefore reuses one object, while the OpenCV and Leptonica versions rebuild the
// box list on each run.
const LObj::IObject* PaintParams()
{
    static const LObj::CPtr<Image::IPaintingParams> params = [] {
        const auto made = Bench::Create<Image::IPaintingParams>(L"Image.PaintingParams");
        const auto regions = Bench::Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
        for (const LObj::CRect& box : Boxes()) {
            const auto region = Bench::Create<Image::IRegion>(L"Image.Region");
            region->SetRect(box);
            regions->AddRegion(region.Ptr(), Image::CColor::Black(), 0);
        }
        made->SetPaintRegions(regions.Ptr());
        return made;
    }();
    return params.Ptr();
}

LObj::CPtr<Image::IImage> Painted(const Image::IImage* page) { return Bench::RunByName(L"Image.PaintingTransformer", page, PaintParams()); }

cv::Mat OpenCVPainted(const cv::Mat& page)
{
    // The source is the shared page, so painting goes into a deep copy; a plain assignment would
    // share its pixels and blacken the page for later runs.
    cv::Mat out = page.clone();
    for (const LObj::CRect& b : Boxes()) {
        out(cv::Rect(b.left, b.top, b.Width(), b.Height())).setTo(cv::Scalar::all(0));
    }
    return out;
}

// Returns a new image that the caller must destroy; the page passed in stays untouched.
PIX* LeptonicaPainted(PIX* page, bool bitonal)
{
    PIX* out = pixCopy(nullptr, page);
    for (const LObj::CRect& b : Boxes()) {
        BOX* box = boxCreate(b.left, b.top, b.Width(), b.Height());
        if (bitonal) {
            // In a bitonal PIX a set bit is black, whereas in gray and RGB black is the value 0,
            // hence the two calls.
            pixSetInRect(out, box);
        } else {
            pixSetInRectArbitrary(out, box, 0);
        }
        boxDestroy(&box);
    }
    return out;
}

// Takes ownership of the image: the bytes are taken first, then it is destroyed. Never pass one of
// the shared bench pages.
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    pixDestroy(&pix);
    return bytes;
}

// Colority 0 selects the bitonal page, 1 the gray one and any other value RGB. Function pointers
// are stored, not pages, so nothing is fetched at registration.
bool AddPainting(int colority)
{
    const Image::IImage* (*page)() = colority == 0 ? Bench::BWPage : colority == 1 ? Bench::GrayPage : Bench::RGBPage;
    PIX* (*pix)() = colority == 0 ? Bench::BWPix : colority == 1 ? Bench::GrayPix : Bench::RGBPix;
    Bench::CComparison comparison(colority == 0 ? "paint_boxes_bw" : colority == 1 ? "paint_boxes_gray" : "paint_boxes_rgb");
    comparison.Requires(L"Image.PaintingTransformer").Ours([=] { Bench::ReadEveryRow(Painted(page()).Ptr()); });
    // OpenCV joins only for gray and RGB, which is why the comparison is built in steps instead of
    // one chain.
    if (colority != 0) {
        const cv::Mat& (*mat)() = colority == 1 ? Bench::GrayMat : Bench::RGBMat;
        comparison.Theirs("opencv", [=] { OpenCVPainted(mat()); });
    }
    comparison.Theirs("leptonica", [=] { PIX* out = LeptonicaPainted(pix(), colority == 0); pixDestroy(&out); })
        .Check([=] {
            const CBytes ours = Bench::Bytes(Painted(page()).Ptr());
            const CBytes leptonica = LeptonicaBytes(LeptonicaPainted(pix(), colority == 0));
            return Bench::Differences(ours, colority == 1 ? Bench::Inverted(leptonica) : leptonica);
        });
    return Bench::Add(comparison);
}

const bool registered[] = {
    AddCorrection(true),
    AddCorrection(false),
    Bench::Add(Bench::CComparison("filtration_gated_smoothing")
            .Ours(SmoothPage, "tessel-routine")
            .Theirs("opencv", [] { cv::Mat out; cv::bilateralFilter(Bench::RGBMat(), out, 9, 20.0, 4.0); })),
    Bench::Add(Bench::CComparison("filtration_hue_mask")
            .Ours(HueMask, "tessel-routine")
            .Theirs("opencv", OpenCVHueMask)
            .Theirs("leptonica", [] {
                // Leptonica's hue runs from 0 to 239, so centre 0 with half-width 20 wraps to
                // 220..239 and 0..20; saturation 128 give or take 127 means 1..255. The hue window
                // is not the one OpenCV gets, and this case has no check.
                PIX* out = pixMakeRangeMaskHS(Bench::RGBPix(), 0, 20, 128, 127, L_INCLUDE_REGION);
                pixDestroy(&out);
            })),
    AddPainting(0),
    AddPainting(1),
    AddPainting(2),
};

} // namespace
