// The fast median beside OpenCV's median blur (replicated border) and Leptonica's median filter at radius 1,
// 2, 3 and 10 on the gray page.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "ifastmediantransformerparams.h"

namespace {

using Bench::CBytes;

LObj::CPtr<Image::IImage> Median(int radius)
{
    const auto params = Bench::Create<Image::IFastMedianTransformerParams>(L"Image.FastMedianTransformerParams");
    params->SetRadius(radius);
    return Bench::RunByName(L"Image.FastMedianTransformer", Bench::GrayPage(), params.Ptr());
}

cv::Mat Blurred(int radius)
{
    cv::Mat out;
    cv::medianBlur(Bench::GrayMat(), out, 2 * radius + 1);
    return out;
}

PIX* Filtered(int radius)
{
    return pixMedianFilter(Bench::GrayPix(), 2 * radius + 1, 2 * radius + 1);
}

CBytes Interior(const CBytes& bytes, int margin)
{
    CBytes inside;
    for (int y = margin; y < Bench::PageHeight - margin; ++y) {
        const size_t row = static_cast<size_t>(y) * Bench::PageWidth;
        inside.insert(inside.end(), bytes.begin() + row + margin, bytes.begin() + row + Bench::PageWidth - margin);
    }
    return inside;
}

std::string Agreement(int radius)
{
    const CBytes ours = Bench::Bytes(Median(radius).Ptr());
    // Their gray is brightness, ours ink: the median of an odd count mirrors exactly.
    const CBytes opencv = Bench::Inverted(Bench::Bytes(Blurred(radius)));
    PIX* pix = Filtered(radius);
    const CBytes leptonica = Bench::Inverted(Bench::Bytes(pix));
    pixDestroy(&pix);
    // Leptonica mirrors the border where we repeat it: only the pixels whose window lies inside.
    return Bench::Differences(ours, opencv) + Bench::Differences(Interior(ours, radius), Interior(leptonica, radius));
}

bool AddCase(int radius)
{
    return Bench::Add(Bench::CComparison("median_r" + std::to_string(radius))
        .Requires(L"Image.FastMedianTransformer")
        .Ours([=] { Bench::ReadEveryRow(Median(radius).Ptr()); })
        .Theirs("opencv", [=] { Blurred(radius); })
        .Theirs("leptonica", [=] {
            PIX* pix = Filtered(radius);
            pixDestroy(&pix);
        })
        .Check([=] { return Agreement(radius); }));
}

const bool registered[] = { AddCase(1), AddCase(2), AddCase(3), AddCase(10) };

} // namespace
