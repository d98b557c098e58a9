// The block-threshold binarizer beside OpenCV's mean adaptive threshold and Leptonica's tiled Sauvola and
// adaptive Otsu, on the gray A4 page: ours bit for bit the rule's, finding the page's text, and agreeing with each
// of the others where the page is clear.
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "support/scanpages.h"
#include "oracles/binarization_reference.h"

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

// Different rules part on stroke edges and specks; where the page is clear (stroke cores, paper away from strokes
// and specks) sound ones agree but for a few pixels. Rules that leave faint strokes out are compared without them.
// One threshold for the whole page parts from them: on the shadowed paper, or on the faint strokes where the paper
// is light.
std::string AgreeWhereClear(const CBytes& ours, const CBytes& theirs, bool faint, double allowedFraction)
{
    const std::vector<uint8_t>& clear = Bench::ClearPixels();
    if (ours.size() != theirs.size() || ours.size() != clear.size()) {
        return Bench::Differences(ours, theirs);
    }
    size_t count = 0;
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (clear[i] != ScanPages::Unclear && (faint || clear[i] != ScanPages::ClearFaintInk)) {
            ++count;
            differing += ours[i] != theirs[i] ? 1 : 0;
        }
    }
    const double fraction = static_cast<double>(differing) / count;
    std::printf("  fast binarizer and the other differ in %.4f%% of the clear pixels%s\n", 100.0 * fraction,
        faint ? "" : " (faint strokes left out)");
    return fraction <= allowedFraction ? "" : std::to_string(differing) + " clear pixels differ";
}

// Against the page itself: the stroke cores black, faint ones too, and the clear paper white.
std::string FindsTheText(const CBytes& black)
{
    const std::vector<uint8_t>& clear = Bench::ClearPixels();
    size_t ink = 0, inkFound = 0, paper = 0, paperBlack = 0;
    for (size_t i = 0; i < black.size(); ++i) {
        const bool isInk = clear[i] == ScanPages::ClearInk || clear[i] == ScanPages::ClearFaintInk;
        ink += isInk ? 1 : 0;
        inkFound += isInk && black[i] ? 1 : 0;
        paper += clear[i] == ScanPages::ClearPaper ? 1 : 0;
        paperBlack += clear[i] == ScanPages::ClearPaper && black[i] ? 1 : 0;
    }
    const double found = static_cast<double>(inkFound) / ink;
    const double blackened = static_cast<double>(paperBlack) / paper;
    std::printf("  fast binarizer finds %.3f%% of the stroke cores and blackens %.3f%% of the clear paper\n",
        100.0 * found, 100.0 * blackened);
    return found >= 0.995 && blackened <= 0.01 ? "" : "the text is not found on the paper";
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
        .Check([] { return FindsTheText(Bench::Bytes(FastBinarization().Ptr())); })
        .Check([] { return AgreeWhereClear(Bench::Bytes(FastBinarization().Ptr()), BlackWhereZero(Bench::Bytes(OpenCVAdaptive())), true, 0.006); })
        .Check([] {
            PIX* out = LeptonicaSauvola();
            const std::string text = AgreeWhereClear(Bench::Bytes(FastBinarization().Ptr()), Bench::Bytes(out), false, 0.006);
            pixDestroy(&out);
            return text;
        })
        .Check([] {
            PIX* out = LeptonicaOtsu();
            const std::string text = AgreeWhereClear(Bench::Bytes(FastBinarization().Ptr()), Bench::Bytes(out), false, 0.006);
            pixDestroy(&out);
            return text;
        })
        .Requires(L"Image.FastBinarizer"));

} // namespace
