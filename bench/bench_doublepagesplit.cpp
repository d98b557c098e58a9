// The double-page split: the whole detection on the A4 RGB page and on a drawn two-page spread, the A4 page's
// stages one by one (each from the previous stage's images, made outside the timing), the contrast enhancement
// beside OpenCV's Gaussian with the same pixel rule, and the block maxima of the page geometry beside an 11 x 11
// dilation and comparison (in bench_bitonalmorphology).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "idoublepagesplit.h"
#include "page/doublepagesplitdetector.h"
#include "page/doublepagesplitgeometry.h"
#include "page/pageanalysishelpers.h"
#include "support/spreadpages.h"

namespace {

// Registers three comparisons while the program's globals are initialized: the page detection with
// its stages, the detection on the spread, and the contrast enhancement. The costly inputs sit in
// function-local statics, so the first call builds them and later calls reuse them. A stage's
// lambda takes its input from Stages() and drops its output, so stages can run in any order
// without feeding one another. The checks compare the result with the drawn fold, or with OpenCV's
// bytes.
const wchar_t* const kSplit = L"Image.DoublePageSplit";

const LObj::CPtr<Image::IDoublePageSplitParams>& Params()
{
    static const LObj::CPtr<Image::IDoublePageSplitParams> params =
        Bench::Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
    return params;
}

// The splitter is created on the first call and kept, so later runs time detection without the
// creation. The result is dropped; the spread's check makes its own call because it needs the
// coordinates.
void Detect(const Image::IImage* image)
{
    static const LObj::CPtr<Image::IDoublePageSplit> split = Bench::Create<Image::IDoublePageSplit>(kSplit);
    LObj::CPtr<Image::IDoublePageSplitResult> result;
    split->Detect(result, image, Params().Ptr());
}

// The static keeps ownership of the image, so callers get a plain pointer they must not release.
const Image::IImage* Spread()
{
    static const LObj::CPtr<Image::IImage> spread = [] {
        // The spread's check draws again with these same five arguments to learn where the fold
        // lies. Change them in both places, or the check measures against another drawing.
        const ScanPages::CSpread drawn = ScanPages::MakeSpread(2000, 1400, 960, 1.5, 7);
        const auto image = Bench::Create<Image::IImageServices>(L"Image.ImageServices")
                               ->CreateWritableGrayImage(drawn.Width, drawn.Height, 300, 4);
        const auto writer = Image::GetGrayWriter(image.Ptr());
        for (int y = 0; y < drawn.Height; ++y) {
            // Ink is packed without padding, one byte per pixel: at a width of 2000, row 3 starts
            // at element 6000. The image is filled through its own line buffers, so nothing is
            // assumed about its stride.
            std::copy_n(drawn.Ink.begin() + static_cast<std::ptrdiff_t>(y) * drawn.Width, drawn.Width,
                reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)));
            writer->ReleaseLine(y);
        }
        return image;
    }();
    return spread.Ptr();
}

// The A4 RGB page's images after each stage, with the defaults (orientation 1: the page is taken as given).
struct CStages {
    LObj::CPtr<Image::IImage> Gray;
    LObj::CPtr<Image::IImage> Enhanced;
    LObj::CPtr<Image::IImage> Binarized;
    LObj::CPtr<Image::IImage> Turned;
    LObj::CPtr<Image::IImage> Stretched;
    LObj::CPtr<Image::IImage> Work;
    LObj::CPtr<Image::IImage> Hough;
    LObj::CPtr<Image::IImage> Contrast;
    Image::CDetectionSize Size;
};

// The order of the assignments matters: each stage reads members filled above it, and RunFirstPass
// needs Size as well as Binarized.
const CStages& Stages()
{
    static const CStages stages = [] {
        CStages s;
        s.Gray = Image::ApplyColorityConversionToGray(Bench::RGBPage(), nullptr);
        // The same 41, 300 and 10 are used wherever this file times or checks the enhancement.
        // OpenCV's version spells them as sigma 41, weight -3 and offset 10, so they have to
        // change together.
        s.Enhanced = Image::EnhanceContrast(s.Gray.Ptr(), 41, 300, 10);
        Image::ApplyFastBinarizer(s.Binarized, s.Enhanced.Ptr());
        Image::RotateByMinus90(s.Turned, s.Binarized.Ptr());
        s.Size = Image::CalculateDetectionSize(Bench::PageWidth, Bench::PageHeight);
        Image::RunFirstPass(s.Binarized.Ptr(), s.Size, s.Stretched, s.Work);
        Image::ApplyFastHough(s.Hough, s.Work.Ptr());
        // A second output the call requires; only the contrast image is kept.
        LObj::CPtr<Image::IImage> padded;
        s.Contrast = Image::CalculatePageEdgeContrast(s.Stretched.Ptr(), padded);
        return s;
    }();
    return stages;
}

void Gaps()
{
    // Both histograms are computed inside the timed call, one from the page as given and one from
    // the turned page. Only the two binarized images come ready-made.
    Image::DecideOrientationByGaps(Image::CalculateGapHistogram(Stages().Binarized.Ptr()),
        Image::CalculateGapHistogram(Stages().Turned.Ptr()), Bench::PageHeight);
}

void FirstPass()
{
    LObj::CPtr<Image::IImage> stretched, work;
    Image::RunFirstPass(Stages().Binarized.Ptr(), Stages().Size, stretched, work);
}

void SecondPass()
{
    // Stages() is const, so the pass gets a local pointer. If it puts another image there, the
    // shared Work pointer still refers to the first pass's image for the next run.
    LObj::CPtr<Image::IImage> work = Stages().Work;
    Image::RunSecondPass(Stages().Enhanced.Ptr(), Stages().Binarized.Ptr(), Bench::PageWidth, Bench::PageHeight,
        Stages().Size, work);
}

void PageGeometry()
{
    LObj::CPtr<Image::IImage> padded;
    const LObj::CPtr<Image::IImage> contrast = Image::CalculatePageEdgeContrast(Stages().Stretched.Ptr(), padded);
    LObj::CArray<Image::CLocalMaximum> candidates;
    Image::CNonMaximumSuppression(5, 5).FindLocalMaxima(contrast.Ptr(), candidates);
    // With no maxima found there is no element 0 to take the address of, so an empty list goes in
    // as null with size 0.
    Image::SortCandidates(candidates.Size() > 0 ? &candidates[0] : nullptr, candidates.Size());
}

// The peak entry searches a Hough image made in Stages(), so the transform itself is not in its
// time. The entry named plain "tessel" runs the whole detection from the RGB page.
const bool detectionRegistered = Bench::Add(Bench::CComparison("rgb_double_page_split")
        .Ours([] { Bench::ReadEveryRow(Image::ApplyColorityConversionToGray(Bench::RGBPage(), nullptr).Ptr()); },
            "tessel-gray")
        .Ours([] { Image::EnhanceContrast(Stages().Gray.Ptr(), 41, 300, 10); }, "tessel-enhance")
        .Ours([] {
            // A fresh null pointer for each run, so no run finds the previous output in it.
            LObj::CPtr<Image::IImage> binarized;
            Image::ApplyFastBinarizer(binarized, Stages().Enhanced.Ptr());
            Bench::ReadEveryRow(binarized.Ptr());
        }, "tessel-binarize")
        .Ours([] {
            LObj::CPtr<Image::IImage> turned;
            Image::RotateByMinus90(turned, Stages().Binarized.Ptr());
            Bench::ReadEveryRow(turned.Ptr());
        }, "tessel-turn")
        .Ours(Gaps, "tessel-gaps")
        .Ours(FirstPass, "tessel-firstpass")
        .Ours([] { Image::FindHoughPeak(Stages().Hough.Ptr()); }, "tessel-peak")
        .Ours(SecondPass, "tessel-secondpass")
        .Ours(PageGeometry, "tessel-geometry")
        .Ours([] { Detect(Bench::RGBPage()); }, "tessel")
        .Check([] {
            // The stages' inputs made before any timing, so that no stage pays for them.
            Stages();
            return std::string();
        })
        .Requires(kSplit));

const bool spreadRegistered = Bench::Add(Bench::CComparison("gray_spread_double_page_split")
        .Ours([] { Detect(Spread()); }, "tessel")
        .Check([] {
            static const LObj::CPtr<Image::IDoublePageSplit> split = Bench::Create<Image::IDoublePageSplit>(kSplit);
            LObj::CPtr<Image::IDoublePageSplitResult> result;
            split->Detect(result, Spread(), Params().Ptr());
            const ScanPages::CSpread drawn = ScanPages::MakeSpread(2000, 1400, 960, 1.5, 7);
            // Each end is tested by itself, since a line tilted wrongly could still be right on
            // average: ends off by +30 and -30 fail. The limit is strict: for a fold end at 960,
            // 979 passes and 980 does not.
            return std::fabs(result->GetSplitTopX() - drawn.FoldTopX) < 20
                    && std::fabs(result->GetSplitBottomX() - drawn.FoldBottomX) < 20
                ? std::string()
                : "the split line runs from " + std::to_string(result->GetSplitTopX()) + " to "
                    + std::to_string(result->GetSplitBottomX()) + ", the fold from "
                    + std::to_string(drawn.FoldTopX) + " to " + std::to_string(drawn.FoldBottomX);
        })
        .Requires(kSplit));

// OpenCV's road to the same rule in brightness: b - 3 |b - blur| + 10.
cv::Mat OpenCVEnhancement()
{
    cv::Mat blurred, difference, out;
    // A size of (0, 0) lets OpenCV derive the kernel's size from sigma.
    cv::GaussianBlur(Bench::GrayMat(), blurred, cv::Size(0, 0), 41);
    cv::absdiff(Bench::GrayMat(), blurred, difference);
    // For b = 200 and blur = 210 this gives 200 - 30 + 10 = 180. The sum saturates only at the
    // end: b = 20 against blur = 60 comes to -90 and is stored as 0.
    cv::addWeighted(Bench::GrayMat(), 1.0, difference, -3.0, 10.0, out);
    return out;
}

// The recursive Gaussian strays a few levels from the sampled kernel, which the rule triples: the mean distance
// is what agrees.
std::string EnhancementAgreement()
{
    const Bench::CBytes ours = Bench::Bytes(Image::EnhanceContrast(Bench::GrayPage(), 41, 300, 10).Ptr());
    // OpenCV worked on brightness and our bytes are ink density, so one side is inverted before
    // comparing.
    const Bench::CBytes theirs = Bench::Inverted(Bench::Bytes(OpenCVEnhancement()));
    // The loop below indexes both arrays by the size of ours, so unequal sizes must return here.
    if (ours.size() != theirs.size()) {
        return "sizes differ";
    }
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        sum += std::abs(ours[i] - theirs[i]);
    }
    const double mean = sum / static_cast<double>(ours.size());
    // Half the pixels off by 3 give a mean of 1.5 and pass; every pixel off by 2 gives exactly 2.0
    // and fails.
    return mean < 2.0 ? std::string() : "mean difference " + std::to_string(mean);
}

const bool enhancementRegistered = Bench::Add(Bench::CComparison("gray_split_contrast_enhancement")
        .Ours([] { Image::EnhanceContrast(Bench::GrayPage(), 41, 300, 10); }, "tessel-routine")
        .Ours([] {
            // The blur is made on the first call only, so later runs time the rule alone, while
            // "tessel-routine" blurs every time.
            static const LObj::CPtr<Image::IImage> smooth = Image::ApplyGaussSmoothing(Bench::GrayPage(), 41.0);
            const Image::CContrastEnhancement rule(300, 10);
            const auto gray = Image::GetGrayReader(Bench::GrayPage());
            const auto blurred = Image::GetGrayReader(smooth.Ptr());
            // One row is overwritten for every line; the output is not kept.
            std::vector<uint8_t> row(Bench::PageWidth);
            for (int y = 0; y < Bench::PageHeight; ++y) {
                rule.ApplyRow(reinterpret_cast<const uint8_t*>(gray->GetLine(y)),
                    reinterpret_cast<const uint8_t*>(blurred->GetLine(y)), row.data(), Bench::PageWidth);
                // Both lines are released only after the rule has read them, and before the next
                // pair is requested.
                gray->ReleaseLine(y);
                blurred->ReleaseLine(y);
            }
        }, "tessel-rule")
        .Theirs("opencv", [] { OpenCVEnhancement(); })
        .Check(EnhancementAgreement)
        .Requires(L"Image.GaussSmoothingTransformer"));

} // namespace
