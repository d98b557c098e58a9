// The orientation corrector's codes 2, 3, 6 and 5 on the A4 gray and RGB pages beside OpenCV's flip, rotate and
// transpose (each after the copy the corrector makes first, single-threaded) and Leptonica's pixFlipLR and
// pixRotateOrth; every row read.
#include <opencv2/core.hpp>
#include "benchcommon.h"

namespace {

// Tags the shared page with an orientation code through the metadata editor. Each colour and code
// pair is built on its first call and then served from the static table, so later runs pay only
// for the correction. The second index is the code itself, hence nine slots for codes 0 to 8. The
// table keeps ownership; callers get a bare pointer.
const Image::IImage* Coded(bool gray, int code)
{
    static LObj::CPtr<Image::IImage> pages[2][9];
    LObj::CPtr<Image::IImage>& page = pages[gray ? 0 : 1][code];
    if (page.IsNull()) {
        const auto entry = Bench::Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
        entry->SetInt64(code);
        page = Bench::Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
                   ->SetMetadataEntry(gray ? Bench::GrayPage() : Bench::RGBPage(), L"orientation", entry.Ptr());
    }
    return page.Ptr();
}

LObj::CPtr<Image::IImage> Corrected(bool gray, int code)
{
    return Bench::RunByName(L"Image.OrentationCorrectionClass", Coded(gray, code), nullptr);
}

cv::Mat OpenCV(const cv::Mat& page, int code)
{
    cv::Mat copy;
    page.copyTo(copy);
    cv::Mat out;
    switch (code) {
    case 2:
        cv::flip(copy, out, 1);
        break;
    case 3:
        cv::rotate(copy, out, cv::ROTATE_180);
        break;
    case 6:
        cv::rotate(copy, out, cv::ROTATE_90_CLOCKWISE);
        break;
    // Code 5 lands here: a transpose, where pixel (x, y) moves to (y, x).
    default:
        cv::transpose(copy, out);
        break;
    }
    return out;
}

PIX* Leptonica(PIX* page, int code)
{
    switch (code) {
    case 2:
        return pixFlipLR(nullptr, page);
    case 3:
        return pixRotateOrth(page, 2);
    case 6:
        return pixRotateOrth(page, 1);
    default: {
        // Leptonica's transpose is made of two steps. Three clockwise quarter turns take (x, y) to
        // (y, W - 1 - x) on a page W wide, and the top-bottom flip then gives (y, x). The
        // intermediate is freed here; the result belongs to the caller.
        PIX* turned = pixRotateOrth(page, 3);
        PIX* out = pixFlipTB(nullptr, turned);
        pixDestroy(&turned);
        return out;
    }
    }
}

Bench::CComparison Orientation(bool gray, int code)
{
    const std::string name = std::string(gray ? "gray" : "rgb") + "_orientation_" + std::to_string(code);
    return Bench::CComparison(name)
        .Requires(L"Image.OrentationCorrectionClass")
        .Ours([gray, code] { Bench::ReadEveryRow(Corrected(gray, code).Ptr()); })
        .Theirs("opencv", [gray, code] { OpenCV(gray ? Bench::GrayMat() : Bench::RGBMat(), code); })
        .Theirs("leptonica", [gray, code] {
            PIX* out = Leptonica(gray ? Bench::GrayPix() : Bench::RGBPix(), code);
            pixDestroy(&out);
        })
        .Check([gray, code] {
            const Bench::CBytes ours = Bench::Bytes(Corrected(gray, code).Ptr());
            const Bench::CBytes opencv = Bench::Bytes(OpenCV(gray ? Bench::GrayMat() : Bench::RGBMat(), code));
            // Gray is stored as ink on our side and as brightness in OpenCV, so one side must be
            // inverted; RGB bytes compare directly. Leptonica's result is timed but not compared.
            return Bench::Differences(ours, gray ? Bench::Inverted(opencv) : opencv);
        });
}

const bool registered = Bench::Add(Orientation(true, 2)) && Bench::Add(Orientation(true, 3))
    && Bench::Add(Orientation(true, 6)) && Bench::Add(Orientation(true, 5)) && Bench::Add(Orientation(false, 2))
    && Bench::Add(Orientation(false, 3)) && Bench::Add(Orientation(false, 6)) && Bench::Add(Orientation(false, 5));

} // namespace
