// Painting through a bitonal mask, the adapted binarizer at one threshold, the bitonal merge and byte HSL,
// beside OpenCV and Leptonica. The clean bitonal page is the mask; its 8-bit form is made outside the timing.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "algorithms/filtercolorcommon.h"
#include "binarization/idbinarizer.h"
#include "iadaptedbinarizationparams.h"
#include "ibwpixelreplacementparams.h"

namespace {

using Bench::CBytes;

// The mask for OpenCV: 255 where the bitonal page is black.
const cv::Mat& MaskMat()
{
    // The mask is unpacked on the first call and kept, so later calls cost nothing. Callers share
    // this one matrix and must not write to it; UnpackedMat clones it before changing it.
    static const cv::Mat mask = [] {
        const CBytes bits = Bench::Bytes(Bench::BWPage());
        cv::Mat made(Bench::PageHeight, Bench::PageWidth, CV_8UC1);
        for (size_t i = 0; i < bits.size(); ++i) {
            // The flat index works because a freshly allocated cv::Mat has no gaps between its
            // rows, so byte i of the page is pixel i of the matrix.
            made.data[i] = bits[i] != 0 ? 255 : 0;
        }
        return made;
    }();
    return mask;
}

// One page-sized paint region of dark red, with an expansion.
LObj::CPtr<Image::IBWPixelReplacementParams> Replacement(int expansion)
{
    const auto params = Bench::Create<Image::IBWPixelReplacementParams>(L"Image.BWPixelReplacementParams");
    const auto regions = Bench::Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
    const auto region = Bench::Create<Image::IRegion>(L"Image.Region");
    region->SetRect(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight));
    // OpenCVReplaced and LeptonicaReplaced repeat this colour. The three must change together, or
    // the checks report differences.
    regions->AddRegion(region.Ptr(), Image::CColor::FromBGR(20, 30, 160), expansion);
    params->SetImage(Bench::BWPage());
    params->SetPaintRegions(regions.Ptr());
    return params;
}

// Only expansions 0 and 2 are prepared: a nonzero argument gets the object made for 2. A benchmark
// with another expansion needs its own object here.
const Image::IBWPixelReplacementParams* ReplacementParams(int expansion)
{
    // Static ownership keeps the returned raw pointers valid, and repeated runs do not pay for
    // building the parameters again.
    static const LObj::CPtr<Image::IBWPixelReplacementParams> plain = Replacement(0), widened = Replacement(2);
    return expansion == 0 ? plain.Ptr() : widened.Ptr();
}

LObj::CPtr<Image::IImage> Replaced(const Image::IImage* page, int expansion)
{
    return Bench::RunByName(L"Image.BWPixelReplacementTransformer", page, ReplacementParams(expansion));
}

// Paints the colour wherever the mask, widened by the expansion, is nonzero. The result is a new
// matrix in OpenCV's own convention, so the gray result holds brightness and the check inverts it
// before comparing.
cv::Mat OpenCVReplaced(const cv::Mat& page, bool gray, int expansion)
{
    const Image::CColor colour = Image::CColor::FromBGR(20, 30, 160);
    cv::Mat out;
    // The page is shared between benchmarks, so the painting goes into a deep copy.
    page.copyTo(out);
    // This copies just the matrix header; the pixels still belong to MaskMat. The dilation
    // therefore writes to a separate matrix and leaves the shared mask as it was.
    cv::Mat mask = MaskMat();
    if (expansion > 0) {
        cv::Mat widened;
        // A square of side 2 * expansion + 1 reaches expansion pixels to each side of its centre:
        // expansion 2 gives 5 by 5.
        cv::dilate(mask, widened, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * expansion + 1, 2 * expansion + 1)));
        mask = widened;
    }
    // Ink density is turned into brightness for the gray page; the colour page takes its channels
    // in OpenCV's order of blue, green, red.
    out.setTo(gray ? cv::Scalar(255 - colour.InkDensity) : cv::Scalar(colour.Blue, colour.Green, colour.Red), mask);
    return out;
}

// The Leptonica counterpart of OpenCVReplaced. The caller owns the returned image and must destroy
// it.
PIX* LeptonicaReplaced(PIX* page, bool gray, int expansion)
{
    const Image::CColor colour = Image::CColor::FromBGR(20, 30, 160);
    PIX* out = pixCopy(nullptr, page);
    // With an expansion the mask is a new image owned here; without one it is the shared page.
    // That is why the destruction below depends on the same condition.
    PIX* mask = expansion > 0 ? pixDilateBrick(nullptr, Bench::BWPix(), 2 * expansion + 1, 2 * expansion + 1) : Bench::BWPix();
    l_uint32 value = 255 - colour.InkDensity;
    if (!gray) {
        // A colour page needs a packed 32-bit pixel, so the gray brightness set above is
        // overwritten.
        composeRGBPixel(colour.Red, colour.Green, colour.Blue, &value);
    }
    pixPaintThroughMask(out, mask, 0, 0, value);
    if (expansion > 0) {
        pixDestroy(&mask);
    }
    return out;
}

// Takes ownership: the image is destroyed once its bytes are copied, so a freshly made result can
// be passed straight in. The caller's pointer must not be used afterwards.
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    pixDestroy(&pix);
    return bytes;
}

// Takes functions that return the pages instead of the pages themselves, so building the
// comparison does not fetch them; the lambdas do that when they run.
Bench::CComparison Replacing(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(),
    PIX* (*pix)(), bool gray, int expansion)
{
    return Bench::CComparison(operation)
        .Requires(L"Image.BWPixelReplacementTransformer")
        .Ours([page, expansion] { Bench::ReadEveryRow(Replaced(page(), expansion).Ptr()); })
        .Theirs("opencv", [mat, gray, expansion] { OpenCVReplaced(mat(), gray, expansion); })
        .Theirs("leptonica", [pix, gray, expansion] {
            PIX* out = LeptonicaReplaced(pix(), gray, expansion);
            pixDestroy(&out);
        })
        .Check([page, mat, pix, gray, expansion] {
            // Gray pages of the others hold brightness, ours ink.
            const CBytes ours = Bench::Bytes(Replaced(page(), expansion).Ptr());
            const CBytes opencv = Bench::Bytes(OpenCVReplaced(mat(), gray, expansion));
            const CBytes leptonica = LeptonicaBytes(LeptonicaReplaced(pix(), gray, expansion));
            // The two reports are joined, so a difference from either library shows in the result.
            return Bench::Differences(ours, gray ? Bench::Inverted(opencv) : opencv)
                + Bench::Differences(ours, gray ? Bench::Inverted(leptonica) : leptonica);
        });
}

// The sample: the top tenth of the page; the target left empty, so the whole page takes one threshold.
const LObj::CRect sampleRect(0, 0, Bench::PageWidth, Bench::PageHeight / 10);

const Image::IAdaptedBinarizationParams* AdaptedParams()
{
    static const LObj::CPtr<Image::IAdaptedBinarizationParams> params = [] {
        const auto made = Bench::Create<Image::IAdaptedBinarizationParams>(L"Image.AdaptedBinarizationParams");
        const auto region = Bench::Create<Image::IRegion>(L"Image.Region");
        region->SetRect(sampleRect);
        made->SetSampleRegion(region.Ptr());
        return made;
    }();
    return params.Ptr();
}

// 0.6 times the sample's mean ink, in single precision.
int SampledThreshold()
{
    // Computed once and shared by the OpenCV and Leptonica sides, so the averaging is not repeated
    // in each run.
    static const int threshold = [] {
        const CBytes ink = Bench::Bytes(Bench::GrayPage());
        int64_t sum = 0;
        for (int y = sampleRect.top; y < sampleRect.bottom; ++y) {
            // The loop may run over the full width because the sample rectangle spans it; the
            // number of pixels added then equals the rectangle's area, the divisor below.
            for (int x = 0; x < Bench::PageWidth; ++x) {
                sum += ink[static_cast<size_t>(y) * Bench::PageWidth + x];
            }
        }
        const float count = static_cast<float>(sampleRect.Area());
        // The cast drops the fraction: a mean ink of 101 gives 60.6 and so the threshold 60.
        return static_cast<int>(static_cast<float>(sum) * 0.6f / count);
    }();
    return threshold;
}

LObj::CPtr<Image::IImage> Adapted() { return Bench::RunByName(L"Image.AdaptedBinarizer", Bench::GrayPage(), AdaptedParams()); }

cv::Mat OpenCVThreshold()
{
    cv::Mat out;
    // The inverted mode writes 1 where brightness is at most the limit, which means ink above the
    // threshold. With threshold 60 the limit is 194: brightness 194, ink 61, turns black, and 195,
    // ink 60, stays white. Leptonica blackens values strictly below its limit, so it is given 255
    // minus the threshold, here 195, for the same cut.
    cv::threshold(Bench::GrayMat(), out, 254 - SampledThreshold(), 1, cv::THRESH_BINARY_INV);
    return out;
}

LObj::CPtr<Image::IImage> Merged() { return Image::MergeBitonalImages(Bench::BWPage(), Bench::SpeckledPage()); }

cv::Mat SpeckledMat()
{
    const CBytes bits = Bench::Bytes(Bench::SpeckledPage());
    cv::Mat made(Bench::PageHeight, Bench::PageWidth, CV_8UC1);
    std::copy(bits.begin(), bits.end(), made.data);
    return made;
}

// Both matrices are made on the first call, whichever one is asked for, and hold 0 or 1 per pixel,
// so that a bitwise OR of them compares directly with an unpacked bitonal page.
const cv::Mat& UnpackedMat(bool speckled)
{
    static const cv::Mat clean = [] {
        // The clone is needed because the division works in place and would otherwise turn the
        // shared 255 mask into ones.
        cv::Mat made = MaskMat().clone();
        made /= 255;
        return made;
    }();
    static const cv::Mat specks = SpeckledMat();
    return speckled ? specks : clean;
}

void ConvertPageToHSL()
{
    // The buffer is static so that repeated runs measure the conversion and not the allocation. It
    // is sized for one page of three bytes per pixel.
    static std::vector<uint8_t> hsl(3 * static_cast<size_t>(Bench::PageWidth) * Bench::PageHeight);
    const cv::Mat& page = Bench::RGBMat();
    for (int y = 0; y < page.rows; ++y) {
        const uint8_t* row = page.ptr<uint8_t>(y);
        // Output rows are packed without gaps, while the source row comes from ptr, which respects
        // the matrix's own stride.
        Image::ConvertRowRGBToHSL(row, hsl.data() + 3 * static_cast<size_t>(y) * page.cols, page.cols, false);
    }
}

// The array exists for its initialisers: each Add call runs during static initialisation and
// registers one comparison.
const bool registered[] = {
    Bench::Add(Replacing("gray_replace", Bench::GrayPage, Bench::GrayMat, Bench::GrayPix, true, 0)),
    Bench::Add(Replacing("rgb_replace", Bench::RGBPage, Bench::RGBMat, Bench::RGBPix, false, 0)),
    Bench::Add(Replacing("gray_replace_expand2", Bench::GrayPage, Bench::GrayMat, Bench::GrayPix, true, 2)),
    Bench::Add(Replacing("rgb_replace_expand2", Bench::RGBPage, Bench::RGBMat, Bench::RGBPix, false, 2)),
    Bench::Add(Bench::CComparison("adapted_one_threshold")
            .Requires(L"Image.AdaptedBinarizer")
            .Ours([] { Bench::ReadEveryRow(Adapted().Ptr()); })
            .Theirs("opencv", [] { OpenCVThreshold(); })
            .Theirs("leptonica", [] { PIX* out = pixThresholdToBinary(Bench::GrayPix(), 255 - SampledThreshold()); pixDestroy(&out); })
            .Check([] {
                const CBytes ours = Bench::Bytes(Adapted().Ptr());
                return Bench::Differences(ours, Bench::Bytes(OpenCVThreshold()))
                    + Bench::Differences(ours, LeptonicaBytes(pixThresholdToBinary(Bench::GrayPix(), 255 - SampledThreshold())));
            })),
    Bench::Add(Bench::CComparison("bw_merge")
            .Ours([] { Merged(); }, "tessel-routine")
            .Theirs("opencv", [] { cv::Mat out; cv::bitwise_or(UnpackedMat(false), UnpackedMat(true), out); })
            .Theirs("leptonica", [] { PIX* out = pixOr(nullptr, Bench::BWPix(), Bench::SpeckledPix()); pixDestroy(&out); })
            .Check([] {
                cv::Mat out;
                // The operands hold 0 and 1, so the OR does too and can be compared byte by byte
                // with the merged page.
                cv::bitwise_or(UnpackedMat(false), UnpackedMat(true), out);
                const CBytes ours = Bench::Bytes(Merged().Ptr());
                return Bench::Differences(ours, Bench::Bytes(out))
                    + Bench::Differences(ours, LeptonicaBytes(pixOr(nullptr, Bench::BWPix(), Bench::SpeckledPix())));
            })),
    // Another scale of hue and saturation: speed only.
    Bench::Add(Bench::CComparison("rgb_to_hsl")
            .Ours(ConvertPageToHSL, "tessel-routine")
            .Theirs("opencv", [] { cv::Mat out; cv::cvtColor(Bench::RGBMat(), out, cv::COLOR_BGR2HLS_FULL); })),
};

} // namespace
