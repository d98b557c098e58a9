// The frequency transformer with the image-size preset on the gray and RGB pages beside an OpenCV road of the
// same shape at 4 levels: the Gaussian pyramid, per level the expanded next level subtracted into 16 bits,
// the level scaled by its gain, and the sum back up. Timing only: their kernel is 1-4-6-4-1 without dither,
// so only the sizes are checked.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "ifrequencytransformerparams.h"

namespace {

LObj::CPtr<Image::IImage> Ours(bool gray)
{
    static const LObj::CPtr<Image::IFrequencyTransformerParams> params =
        Bench::Create<Image::IFrequencyParamsCreator>(L"Image.FrequencyParamsCreator")
            ->CreateForImageSize(CSize(Bench::PageWidth, Bench::PageHeight));
    return Bench::RunByName(L"Image.FrequencyTransformer", gray ? Bench::GrayPage() : Bench::RGBPage(), params.Ptr());
}

cv::Mat OpenCV(bool gray)
{
    const double gains[4] = { 0.7, 1.0, 0.3, 0.5 };
    std::vector<cv::Mat> levels;
    cv::buildPyramid(gray ? Bench::GrayMat() : Bench::RGBMat(), levels, 4);
    std::vector<cv::Mat> details(4);
    for (int l = 0; l < 4; ++l) {
        cv::Mat up;
        cv::pyrUp(levels[l + 1], up, levels[l].size());
        cv::subtract(levels[l], up, details[l], cv::noArray(), CV_16S);
        details[l] *= gains[l];
    }
    cv::Mat current = levels[4];
    for (int l = 3; l >= 0; --l) {
        cv::Mat up;
        cv::pyrUp(current, up, levels[l].size());
        cv::add(up, details[l], current, cv::noArray(), CV_8U);
    }
    return current;
}

bool AddCase(bool gray)
{
    return Bench::Add(Bench::CComparison(std::string("frequency_preset") + (gray ? "_gray" : "_rgb"))
        .Requires(L"Image.FrequencyTransformer")
        .Ours([=] { Bench::ReadEveryRow(Ours(gray).Ptr()); })
        .Theirs("opencv", [=] { OpenCV(gray); })
        .Check([=] {
            const size_t ours = Bench::Bytes(Ours(gray).Ptr()).size();
            const size_t theirs = Bench::Bytes(OpenCV(gray)).size();
            return ours == theirs ? std::string() : "sizes differ: " + std::to_string(ours) + " and " + std::to_string(theirs);
        }));
}

const bool registered[] = { AddCase(true), AddCase(false) };

} // namespace
