// Halving and doubling beside OpenCV and Leptonica, A4 pages: bitonal halving by rank, area halving, smoothed
// halving (the 1-4-6-4-1 kernel of pyrDown), and doubling (OpenCV's bicubic, Leptonica's 2x linear).
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "iscaledowntwiceparams.h"

namespace {

using Bench::CBytes;

// Runs the halving transformer for bitonal, gray and RGB pages alike, with one parameter object
// kept between calls.
LObj::CPtr<Image::IImage> Halved(const Image::IImage* page)
{
    static const LObj::CPtr<Image::IScaleDownTwiceParams> params = [] {
        const auto made = Bench::Create<Image::IScaleDownTwiceParams>(L"Image.ScaleDownTwiceParams");
        // Two black pixels of a 2 by 2 block are enough for a black result. This must stay equal
        // to the rank 2 passed to pixReduceRankBinary2, or the bitonal check compares different
        // rules.
        made->SetMinBlackCount(2);
        return made;
    }();
    return Bench::RunByName(L"Image.ScaleDownTwiceTransformer", page, params.Ptr());
}

LObj::CPtr<Image::IImage> Smoothed(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.DownscaleTwiceWithSmoothingTransformer", page, nullptr);
}

LObj::CPtr<Image::IImage> Doubled(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.StretchTwiceTransformer", page, nullptr);
}

// Destroys the image after copying its bytes, so callers hand over results they own and never one
// of the shared Bench pages.
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    pixDestroy(&pix);
    return bytes;
}

// Gray pages of OpenCV and Leptonica hold brightness, ours ink.
CBytes AsInk(const CBytes& theirs, bool gray) { return gray ? Bench::Inverted(theirs) : theirs; }

// The pixels two or more away from every side, where both smoothings use the whole five-tap window.
CBytes Inner(const CBytes& bytes, int width, int height, int channels)
{
    CBytes inner;
    // Two rows are skipped at the top and two at the bottom; a height of 4 or less leaves nothing.
    for (int y = 2; y < height - 2; ++y) {
        const auto row = bytes.begin() + static_cast<ptrdiff_t>(y) * width * channels;
        // Offsets are in bytes, hence the factor channels. For a width of 10 and 3 channels the
        // row keeps bytes 6 to 23, the 6 pixels from 2 to 7. The width must be at least 4, or the
        // end of the range would come before its start.
        inner.insert(inner.end(), row + 2 * channels, row + (width - 2) * channels);
    }
    return inner;
}

// Every source pixel stays at (2x, 2y) of the doubled page.
std::string KeepsSourcePixels(const Image::IImage* page, int channels)
{
    // Both byte arrays are read as rows packed without padding; the offsets below depend on it.
    const CBytes source = Bench::Bytes(page), doubled = Bench::Bytes(Doubled(page).Ptr());
    CBytes even;
    for (int y = 0; y < Bench::PageHeight; ++y) {
        for (int x = 0; x < Bench::PageWidth; ++x) {
            // A doubled row is 2 * PageWidth pixels long. With a width of 1000, source pixel (5,
            // 3) of a gray page is found at 6 * 2000 + 10 = 12010.
            const size_t at = (static_cast<size_t>(2 * y) * 2 * Bench::PageWidth + 2 * x) * channels;
            even.insert(even.end(), doubled.begin() + at, doubled.begin() + at + channels);
        }
    }
    // This compares one pixel in four of the doubled page; the interpolated ones between them are
    // not examined.
    return Bench::Differences(even, source);
}

Bench::CComparison AreaHalving(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(),
    PIX* (*pix)(), bool gray)
{
    // The empty size makes OpenCV derive the output size from the two factors. The lambda returns
    // its matrix so that the timing and the check share the same call.
    auto opencv = [mat] { cv::Mat out; cv::resize(mat(), out, cv::Size(), 0.5, 0.5, cv::INTER_AREA); return out; };
    return Bench::CComparison(operation)
        .Requires(L"Image.ScaleDownTwiceTransformer")
        .Ours([page] { Bench::ReadEveryRow(Halved(page()).Ptr()); })
        .Theirs("opencv", [opencv] { opencv(); })
        .Theirs("leptonica", [pix] { PIX* out = pixScaleAreaMap2(pix()); pixDestroy(&out); })
        .Check([page, opencv, pix, gray] {
            // Ink and brightness round their ties apart.
            const CBytes ours = Bench::Bytes(Halved(page()).Ptr());
            // The tolerance of 1 covers ties. A block averaging 100.5 in ink averages 154.5 in
            // brightness; if both are rounded up, one side gives ink 101 and the other 255 - 155 =
            // 100.
            return Bench::Differences(ours, AsInk(Bench::Bytes(opencv()), gray), 1)
                + Bench::Differences(ours, AsInk(LeptonicaBytes(pixScaleAreaMap2(pix())), gray), 1);
        });
}

Bench::CComparison SmoothedHalving(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(),
    bool gray)
{
    // With no size given, pyrDown rounds an odd side up when halving.
    auto opencv = [mat] { cv::Mat out; cv::pyrDown(mat(), out); return out; };
    return Bench::CComparison(operation)
        .Requires(L"Image.DownscaleTwiceWithSmoothingTransformer")
        .Ours([page] { Bench::ReadEveryRow(Smoothed(page()).Ptr()); })
        .Theirs("opencv", [opencv] { opencv(); })
        .Check([page, opencv, gray] {
            // Two truncating passes against one rounding; the outer pixels use other edge windows.
            const int w = Bench::PageWidth / 2, h = Bench::PageHeight / 2, c = gray ? 1 : 3;
            return Bench::Differences(Inner(Bench::Bytes(Smoothed(page()).Ptr()), w, h, c),
                Inner(AsInk(Bench::Bytes(opencv()), gray), w, h, c), 2);
        });
}

Bench::CComparison Doubling(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(),
    PIX* (*pix)(), bool gray)
{
    return Bench::CComparison(operation)
        .Requires(L"Image.StretchTwiceTransformer")
        .Ours([page] { Bench::ReadEveryRow(Doubled(page()).Ptr()); })
        .Theirs("opencv", [mat] { cv::Mat out; cv::resize(mat(), out, cv::Size(), 2, 2, cv::INTER_CUBIC); })
        .Theirs("leptonica", [pix, gray] {
            // Leptonica has separate routines for 8-bit gray and 32-bit colour, so the flag must
            // match the image that pix returns.
            PIX* out = gray ? pixScaleGray2xLI(pix()) : pixScaleColor2xLI(pix());
            pixDestroy(&out);
        })
        // OpenCV's grid sits a quarter pixel off ours, so the check is our own rule, not their bytes.
        .Check([page, gray] { return KeepsSourcePixels(page(), gray ? 1 : 3); });
}

// Initialising the array registers the comparisons. The gray flag passed in each row must agree
// with its three pages, since it selects the channel count, the inversion, or both.
const bool registered[] = {
    Bench::Add(Bench::CComparison("bw_halve_rank2")
            .Requires(L"Image.ScaleDownTwiceTransformer")
            .Ours([] { Bench::ReadEveryRow(Halved(Bench::BWPage()).Ptr()); })
            .Theirs("leptonica", [] { PIX* out = pixReduceRankBinary2(Bench::BWPix(), 2, nullptr); pixDestroy(&out); })
            .Check([] {
                // Both sides unpack to 1 for black, so no inversion is needed here, and no
                // tolerance is passed because the rank rule involves no rounding. The null table
                // makes Leptonica build its lookup table inside the call.
                return Bench::Differences(Bench::Bytes(Halved(Bench::BWPage()).Ptr()),
                    LeptonicaBytes(pixReduceRankBinary2(Bench::BWPix(), 2, nullptr)));
            })),
    Bench::Add(AreaHalving("gray_halve_area", Bench::GrayPage, Bench::GrayMat, Bench::GrayPix, true)),
    Bench::Add(AreaHalving("rgb_halve_area", Bench::RGBPage, Bench::RGBMat, Bench::RGBPix, false)),
    Bench::Add(SmoothedHalving("gray_halve_smoothed", Bench::GrayPage, Bench::GrayMat, true)),
    Bench::Add(SmoothedHalving("rgb_halve_smoothed", Bench::RGBPage, Bench::RGBMat, false)),
    Bench::Add(Doubling("gray_double", Bench::GrayPage, Bench::GrayMat, Bench::GrayPix, true)),
    Bench::Add(Doubling("rgb_double", Bench::RGBPage, Bench::RGBMat, Bench::RGBPix, false)),
};

} // namespace
