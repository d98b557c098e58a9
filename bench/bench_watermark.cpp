// The fast quality estimate on the A4 gray page beside OpenCV's calcHist over the same 64 x 64 blocks (a floor:
// one value histogram per block, where the estimate makes five and follows the runs), and both watermark
// retrievals on the A4 RGB page through their real road, beside each of their steps alone by name on the
// previous step's finished result.
#include <algorithm>
#include <functional>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "igausssmoothingparams.h"
#include "igraymorphologyparams.h"
#include "iunsharpmaskparams.h"
#include "page/watermarkretrieval.h"
#include "toolset/fastqualitydetectorold.h"

namespace {

// OpenCVLowRangeBlocks must cut the page as the estimate does, since CheckEstimate compares the
// ratios exactly.
const int BlockSide = 64;

// The detector's blocks: margins of a hundredth of each side, whole blocks only.
std::vector<cv::Rect> Blocks()
{
    const int w = Bench::PageWidth, h = Bench::PageHeight;
    // On a side of 2480 the margin is 24. Blocks start at 24, 88 and so on up to 2392, the last
    // start that fits, which makes 38 of them. The lower limit of 1 keeps a margin on sides
    // shorter than 100.
    const int my = std::max(1, h / 100), mx = std::max(1, w / 100);
    std::vector<cv::Rect> blocks;
    for (int y0 = my; y0 <= h - my - BlockSide; y0 += BlockSide) {
        for (int x0 = mx; x0 <= w - mx - BlockSide; x0 += BlockSide) {
            blocks.emplace_back(x0, y0, BlockSide, BlockSide);
        }
    }
    return blocks;
}

LObj::CArray<float> Estimate()
{
    LObj::CArray<float> features;
    Image::FastQualityDetectorOld(Bench::GrayPage(), features);
    return features;
}

// Blocks whose values span at most 30: what the estimate counts as of low dynamic range.
int OpenCVLowRangeBlocks()
{
    // The block list is made on the first call and reused, so later timed calls measure the
    // histograms alone.
    static const std::vector<cv::Rect> blocks = Blocks();
    const int size = 256;
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    const int channel = 0;
    int lowRange = 0;
    cv::Mat histogram;
    for (const cv::Rect& block : blocks) {
        // This is a view into the page matrix without a copy of its pixels.
        const cv::Mat pixels = Bench::GrayMat()(block);
        cv::calcHist(&pixels, 1, &channel, cv::Mat(), histogram, 1, &size, ranges);
        const float* bins = histogram.ptr<float>();
        int lo = 0, hi = 255;
        // Both searches stop without a bounds test because a block holds 64 * 64 = 4096 pixels, so
        // at least one bin is above zero.
        while (bins[lo] == 0) {
            ++lo;
        }
        while (bins[hi] == 0) {
            --hi;
        }
        // The limit is inclusive: values from 225 to 255 span 30 and count, values from 224 to 255
        // span 31 and do not.
        lowRange += hi - lo <= 30 ? 1 : 0;
    }
    return lowRange;
}

std::string CheckEstimate()
{
    const LObj::CArray<float> features = Estimate();
    // The feature count is tested first, since the ratio below is read by index.
    if (features.Size() != Image::FQF_Count) {
        return "the estimate measured nothing";
    }
    // Brightness is 255 minus ink, so both see the same spans.
    const int n = static_cast<int>(Blocks().size());
    // The comparison that follows is exact, so the form of the arithmetic matters: count * (1 / n)
    // can round differently from count / n in float. A count of zero is raised to 1, so a page
    // without such blocks is expected to report one block's share.
    const float lowRange = static_cast<float>(std::max(1, OpenCVLowRangeBlocks())) * (1.0f / static_cast<float>(n));
    if (features[Image::FQF_LowDynamicRangeBlocksRatio] != lowRange) {
        return "low-range block ratio " + std::to_string(features[Image::FQF_LowDynamicRangeBlocksRatio])
            + ", calcHist's blocks give " + std::to_string(lowRange);
    }
    return "";
}

LObj::CPtr<LObj::IObject> Morphology(Image::TGrayMorphologyOperation operation, int size)
{
    const auto params = Bench::Create<Image::IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    params->SetOperation(operation);
    params->SetRadius(size);
    return LObj::CPtr<LObj::IObject>(params.Ptr());
}

// Asks the retrieval transformer itself what size it gives for the page, so that the separate
// stretch step ends at the size of the whole chain. Differences would otherwise stop at unequal
// byte counts.
CSize FitSize()
{
    CSize size;
    Bench::Create<Image::IImageTransformer>(L"Image.WatermarkRetrievalTransformer")
        ->GetResultSize(CSize(Bench::PageWidth, Bench::PageHeight), nullptr, size);
    return size;
}

// Both chains use this step, so the porous one is also stretched to the size that the plain
// retrieval transformer reports.
LObj::CPtr<LObj::IObject> Stretch()
{
    const auto params = Bench::Create<Image::IStretchParams>(L"Image.StretchParams");
    params->SetResultSize(FitSize(), 300, 300);
    params->SetMode(0);
    return LObj::CPtr<LObj::IObject>(params.Ptr());
}

LObj::CPtr<LObj::IObject> Gauss()
{
    const auto params = Bench::Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    params->SetSigma(0.5);
    return LObj::CPtr<LObj::IObject>(params.Ptr());
}

LObj::CPtr<LObj::IObject> Unsharp()
{
    const auto params = Bench::Create<Image::IUnsharpMaskParams>(L"Image.UnsharpMaskParams");
    params->SetSigma(4.0);
    params->SetAmount(10.0);
    params->SetThreshold(0);
    return LObj::CPtr<LObj::IObject>(params.Ptr());
}

LObj::CPtr<LObj::IObject> Gray()
{
    return Bench::Create<LObj::IObject>(L"Image.ColorityConversionParams");
}

LObj::CPtr<LObj::IObject> Inversion()
{
    return Bench::Create<LObj::IObject>(L"Image.InversionParams");
}

// One link of a chain. An empty Params function stands for a null parameter object, and a null
// Transformer means the step makes no new image.
struct CStep {
    // Becomes the library part of the benchmark's name, so it must differ from the other labels of
    // the same chain.
    const char* Label;
    const wchar_t* Transformer; // null: the letters estimate, which passes its input on
    // The step's parameters, made from its input before any timing.
    std::function<LObj::CPtr<LObj::IObject>(const Image::IImage* input)> Params;
};

// A chain's steps, each with its input finished (every row read) before any timing.
class CSteps {
public:
    explicit CSteps(std::vector<CStep> steps) : steps(std::move(steps)) {}

    size_t Count() const { return steps.size(); }
    const char* Label(size_t step) const { return steps[step].Label; }
    // Runs one step on its prepared input, not on what an earlier Run produced, so steps can be
    // timed in any order. The first call also pays for Prepare; Chain's check calls Last, which
    // prepares the chain when checks precede timing.
    void Run(size_t step)
    {
        Prepare();
        // The estimate is called for its running time and its value is dropped.
        if (steps[step].Transformer == nullptr) {
            Image::EstimateLettersSize(inputs[step].Ptr());
            return;
        }
        Bench::ReadEveryRow(Bench::RunByName(steps[step].Transformer, inputs[step].Ptr(), params[step].Ptr()).Ptr());
    }
    // The list of inputs has one entry more than there are steps, and this extra entry is the
    // result of the whole chain.
    const Image::IImage* Last()
    {
        Prepare();
        return inputs.back().Ptr();
    }

private:
    // Walks the chain once and fills both lists so that inputs[i] and params[i] belong to step i.
    // A non-empty inputs list marks the work as done.
    void Prepare()
    {
        if (!inputs.empty()) {
            return;
        }
        // The smart pointer takes a non-const image, while the steps receive the page through
        // const pointers.
        inputs.push_back(const_cast<Image::IImage*>(Bench::RGBPage()));
        for (const CStep& step : steps) {
            // Parameters are made from the current input, so the letters estimate that sets the
            // erosion size is not part of the erosion's own time.
            params.push_back(step.Params ? step.Params(inputs.back().Ptr()) : LObj::CPtr<LObj::IObject>());
            if (step.Transformer == nullptr) {
                // The same image is entered again to keep the indexes of inputs in line with the
                // steps.
                inputs.push_back(inputs.back());
                continue;
            }
            const auto result = Bench::RunByName(step.Transformer, inputs.back().Ptr(), params.back().Ptr());
            // Reading all rows here keeps work that an image may put off until it is read out of
            // the next step's time.
            Bench::ReadEveryRow(result.Ptr());
            inputs.push_back(result);
        }
    }

    std::vector<CStep> steps;
    std::vector<LObj::CPtr<LObj::IObject>> params;
    std::vector<LObj::CPtr<Image::IImage>> inputs;
};

CSteps& PlainSteps()
{
    static CSteps steps({
        { "step-gray", L"Image.ColorityConversionToGrayTransformer", [](const Image::IImage*) { return Gray(); } },
        { "step-estimate", nullptr, nullptr },
        { "step-erosion", L"Image.GrayMorphologyTransformer",
            [](const Image::IImage* gray) {
                // The estimate is held within 1 to 6: an estimate of 0 gives size 1, and one of 9
                // gives size 6.
                return Morphology(Image::GMO_Erosion, std::min(6, std::max(1, Image::EstimateLettersSize(gray))));
            } },
        { "step-stretch", L"Image.StretchTransformer", [](const Image::IImage*) { return Stretch(); } },
        { "step-gauss", L"Image.GaussSmoothingTransformer", [](const Image::IImage*) { return Gauss(); } },
        { "step-unsharp", L"Image.UnsharpMaskFilter", [](const Image::IImage*) { return Unsharp(); } },
        { "step-binarize", L"Image.FastBinarizer", nullptr },
    });
    return steps;
}

CSteps& PorousSteps()
{
    // This chain has no letters estimate; its morphology sizes are the fixed 1, 2 and 3. The
    // inversion between the top hat and the dilation means that the later steps work on swapped
    // dark and light.
    static CSteps steps({
        { "step-gray", L"Image.ColorityConversionToGrayTransformer", [](const Image::IImage*) { return Gray(); } },
        { "step-tophat", L"Image.GrayMorphologyTransformer",
            [](const Image::IImage*) { return Morphology(Image::GMO_WhiteTopHat, 1); } },
        { "step-invert", L"Image.InversionTransformer", [](const Image::IImage*) { return Inversion(); } },
        { "step-dilation", L"Image.GrayMorphologyTransformer",
            [](const Image::IImage*) { return Morphology(Image::GMO_Dilation, 2); } },
        { "step-erosion", L"Image.GrayMorphologyTransformer",
            [](const Image::IImage*) { return Morphology(Image::GMO_Erosion, 3); } },
        { "step-stretch", L"Image.StretchTransformer", [](const Image::IImage*) { return Stretch(); } },
        { "step-binarize", L"Image.FastBinarizer", nullptr },
    });
    return steps;
}

// Sets up three kinds of runs for one retrieval: the transformer by name, all its steps in a row,
// and each step alone. Building it needs the count and labels of the steps but no page, so it can
// happen during static initialisation.
Bench::CComparison Chain(const char* operation, const wchar_t* transformer, CSteps& (*steps)())
{
    Bench::CComparison comparison(operation);
    comparison.Requires(transformer)
        .Ours([transformer] { Bench::ReadEveryRow(Bench::RunByName(transformer, Bench::RGBPage(), nullptr).Ptr()); })
        .Theirs("tessel-steps", [steps] {
            // Each step reads its own prepared input and has its result read in full, so this time
            // is the sum of separate steps and not that of one connected pass.
            for (size_t i = 0; i < steps().Count(); ++i) {
                steps().Run(i);
            }
        });
    for (size_t i = 0; i < steps().Count(); ++i) {
        // The index is captured by value because the loop has ended by the time the run is called.
        comparison.Theirs(steps().Label(i), [steps, i] { steps().Run(i); });
    }
    // The chain by name gives what its steps give one after another.
    return comparison.Check([transformer, steps] {
        // No tolerance is given, and the last step is a binarizer, so the comparison is between
        // black and white pixels.
        return Bench::Differences(Bench::Bytes(Bench::RunByName(transformer, Bench::RGBPage(), nullptr).Ptr()),
            Bench::Bytes(steps().Last()));
    });
}

// Add returns true, which lets the && carry on to the next registration; a false from one of them
// would leave out those after it.
const bool registered = Bench::Add(Bench::CComparison("gray_quality_estimate")
                                       .Ours([] { Estimate(); }, "tessel-routine")
                                       .Theirs("opencv", [] { OpenCVLowRangeBlocks(); })
                                       .Check(CheckEstimate))
    && Bench::Add(Chain("rgb_watermark", L"Image.WatermarkRetrievalTransformer", PlainSteps))
    && Bench::Add(Chain("rgb_porous_watermark", L"Image.PorousWatermarkRetrievalTransformerClass", PorousSteps));

} // namespace
