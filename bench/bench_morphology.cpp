// Gray morphology beside OpenCV's erosion and morphological gradient with a (2r + 1) square and Leptonica's
// gray erosion and dilation with the subtraction: dilation and gradient at radius 1, 10 and 50 on the gray
// page and at 10 on the RGB page. Our gray is ink, so our dilation is their erosion of brightness, and our
// gradient 255 minus theirs; on RGB bytes our operations on the inverted channels are theirs on the channels.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "igraymorphologyparams.h"

namespace {

using Bench::CBytes;

LObj::CPtr<Image::IImage> Ours(bool gray, int operation, int radius)
{
    const auto params = Bench::Create<Image::IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    params->SetOperation(static_cast<Image::TGrayMorphologyOperation>(operation));
    params->SetRadius(radius);
    params->SetDirection(0);
    return Bench::RunByName(L"Image.GrayMorphologyTransformer", gray ? Bench::GrayPage() : Bench::RGBPage(), params.Ptr());
}

cv::Mat OpenCV(bool gray, int operation, int radius)
{
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * radius + 1, 2 * radius + 1));
    cv::Mat out;
    if (operation == 1) {
        cv::erode(gray ? Bench::GrayMat() : Bench::RGBMat(), out, kernel);
    } else {
        cv::morphologyEx(gray ? Bench::GrayMat() : Bench::RGBMat(), out, cv::MORPH_GRADIENT, kernel);
    }
    return out;
}

// Leptonica's gray operations, on the gray page only.
PIX* Leptonica(int operation, int radius)
{
    const int side = 2 * radius + 1;
    if (operation == 1) {
        return pixErodeGray(Bench::GrayPix(), side, side);
    }
    PIX* dilated = pixDilateGray(Bench::GrayPix(), side, side);
    PIX* eroded = pixErodeGray(Bench::GrayPix(), side, side);
    PIX* gradient = pixSubtractGray(nullptr, dilated, eroded);
    pixDestroy(&dilated);
    pixDestroy(&eroded);
    return gradient;
}

std::string Agreement(bool gray, int operation, int radius)
{
    const CBytes ours = Bench::Bytes(Ours(gray, operation, radius).Ptr());
    CBytes opencv = Bench::Bytes(OpenCV(gray, operation, radius));
    if (gray) {
        opencv = Bench::Inverted(opencv);
    }
    std::string differences = Bench::Differences(ours, opencv);
    if (gray) {
        PIX* pix = Leptonica(operation, radius);
        differences += Bench::Differences(ours, Bench::Inverted(Bench::Bytes(pix)));
        pixDestroy(&pix);
    }
    return differences;
}

bool AddCase(bool gray, int operation, int radius)
{
    const std::string name = std::string(operation == 1 ? "dilation" : "gradient") + "_r" + std::to_string(radius)
        + (gray ? "_gray" : "_rgb");
    Bench::CComparison comparison(name);
    comparison.Requires(L"Image.GrayMorphologyTransformer")
        .Ours([=] { Bench::ReadEveryRow(Ours(gray, operation, radius).Ptr()); })
        .Theirs("opencv", [=] { OpenCV(gray, operation, radius); })
        .Check([=] { return Agreement(gray, operation, radius); });
    if (gray) {
        comparison.Theirs("leptonica", [=] {
            PIX* pix = Leptonica(operation, radius);
            pixDestroy(&pix);
        });
    }
    return Bench::Add(comparison);
}

const bool registered[] = { AddCase(true, 1, 1), AddCase(true, 1, 10), AddCase(true, 1, 50), AddCase(true, 5, 1),
    AddCase(true, 5, 10), AddCase(true, 5, 50), AddCase(false, 1, 10), AddCase(false, 5, 10) };

} // namespace
