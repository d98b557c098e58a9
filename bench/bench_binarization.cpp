// The block-threshold binarizer beside OpenCV's mean adaptive threshold and Leptonica's tiled Sauvola and
// adaptive Otsu, on the gray A4 page.
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "unit/binarization/binarization_reference.h"

namespace {

using Bench::CBytes;

LObj::CPtr<Image::IImage> FastBinarization() { return Bench::RunByName(L"Image.FastBinarizer", Bench::GrayPage(), nullptr); }

// OpenCV and Leptonica work on brightness; black where the brightness falls below the local threshold.
cv::Mat OpenCVAdaptive()
{
    cv::Mat out;
    cv::adaptiveThreshold(Bench::GrayMat(), out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 15);
    return out;
}

PIX* LeptonicaSauvola()
{
    PIX* out = nullptr;
    pixSauvolaBinarizeTiled(Bench::GrayPix(), 15, 0.35f, 1, 1, nullptr, &out);
    return out;
}

PIX* LeptonicaOtsu()
{
    PIX* out = nullptr;
    pixOtsuAdaptiveThreshold(Bench::GrayPix(), 620, 877, 0, 0, 0.1f, nullptr, &out);
    return out;
}

CBytes BlackWhereZero(const CBytes& bytes)
{
    CBytes black(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        black[i] = bytes[i] == 0 ? 1 : 0;
    }
    return black;
}

// Different rules agree on a clean page up to a few pixels along glyph edges and in the margins.
std::string MostlyAgree(const CBytes& ours, const CBytes& theirs, double allowedFraction)
{
    if (ours.size() != theirs.size()) {
        return Bench::Differences(ours, theirs);
    }
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        differing += ours[i] != theirs[i] ? 1 : 0;
    }
    const double fraction = static_cast<double>(differing) / ours.size();
    std::printf("  fast binarizer and the other differ in %.4f%% of the pixels\n", 100.0 * fraction);
    return fraction <= allowedFraction ? "" : std::to_string(differing) + " pixels differ";
}

// The module's result, bit for bit, is that of the per-pixel reference of the rule.
std::string AgreesWithTheRule()
{
    const CBytes ink = Bench::Bytes(Bench::GrayPage());
    const BinarizationReference::CResult expected = BinarizationReference::Binarize(ink, Bench::PageWidth, Bench::PageHeight);
    return Bench::Differences(Bench::Bytes(FastBinarization().Ptr()), expected.Black);
}

void Drop(PIX* pix) { pixDestroy(&pix); }

const bool registered = Bench::Add(Bench::CComparison("gray_binarization")
        .Ours([] { Bench::ReadEveryRow(FastBinarization().Ptr()); })
        .Theirs("opencv", [] { OpenCVAdaptive(); })
        .Theirs("leptonica-sauvola", [] { Drop(LeptonicaSauvola()); })
        .Theirs("leptonica-otsu", [] { Drop(LeptonicaOtsu()); })
        .Check(AgreesWithTheRule)
        .Check([] { return MostlyAgree(Bench::Bytes(FastBinarization().Ptr()), BlackWhereZero(Bench::Bytes(OpenCVAdaptive())), 0.001); })
        .Check([] {
            PIX* out = LeptonicaSauvola();
            const std::string text = MostlyAgree(Bench::Bytes(FastBinarization().Ptr()), Bench::Bytes(out), 0.001);
            pixDestroy(&out);
            return text;
        })
        .Check([] {
            PIX* out = LeptonicaOtsu();
            const std::string text = MostlyAgree(Bench::Bytes(FastBinarization().Ptr()), Bench::Bytes(out), 0.001);
            pixDestroy(&out);
            return text;
        })
        .Requires(L"Image.FastBinarizer"));

} // namespace
