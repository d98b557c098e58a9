// The garbage-size statistics of a bitonal image.
#include "garbagesizecalculator.h"
#include <algorithm>
#include "connectedareabuilder.h"
#include "moduleconstants.h"
#include "objectmodel.h"
#include "rle/rleline.h"
#include "toolset/garbageconnectedarea.h"

namespace Image {

namespace {

// More bins than this cannot be meant: they come only from resolutions of hundreds of thousands of dpi.
const int64_t MostBins = int64_t{ 1 } << 26;

// Counts every area of tree that no run of the line just added (row) belongs to, and frees it.
void CountCompleteAreas(LObj::CTreeBase& tree, int row, LObj::CFastArray<int32_t, 400>& histogram)
{
    const int lastBin = histogram.Size() - 1;
    int32_t* bins = histogram.GetPtr();
    for (auto* area = static_cast<CConnectedArea*>(tree.GetFirst()); area != nullptr;) {
        CConnectedArea* next = area->GetNext();
        if (area->Rect.bottom != row + 1) {
            // Areas larger than the last bin's index are all gathered in the last bin: with 49
            // bins, an area of 500 pixels is counted in bin 48.
            ++bins[std::min(area->PixelCount, lastBin)];
            delete area;
        }
        area = next;
    }
}

} // namespace

CGarbageSizeCalculator::CGarbageSizeCalculator(const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("garbagesizecalculator", 84);
    }
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("garbagesizecalculator", 85);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        LObj::GenerateInternalError("garbagesizecalculator", 86);
    }
    this->image = image;
    // A resolution of zero leaves the default of 200 in place, so the bin count and limits derived
    // from it never collapse to zero.
    if (info->GetHorizontalResolution() != 0) {
        resolution = info->GetHorizontalResolution();
    }
    if (InitialBinCount() > MostBins) {
        LObj::GenerateInternalError("garbagesizecalculator", 86);
    }
    histogram.SetSize(static_cast<int>(InitialBinCount()));
    GarbageAreaPool.AddUser();
}

CGarbageSizeCalculator::~CGarbageSizeCalculator()
{
    GarbageAreaPool.RemoveUser();
}

int64_t CGarbageSizeCalculator::ScaledSquare(const LObj::rational& constant) const
{
    // Squared in 64 bits, since 32 would overflow from 46341 dpi on.
    const int64_t r = resolution;
    return (LObj::rational(r * r) * constant / LObj::rational(int64_t{ binWidth })).Ceil();
}

int64_t CGarbageSizeCalculator::InitialBinCount() const
{
    // n = 8 * ceil(ceil(r^2 / 900) / 8) + 1, so that the last bin index is a multiple of 8.
    const int64_t r = resolution;
    const int64_t ninths = (LObj::rational(r * r) * Rational1Over900()).Ceil();
    // At 200 dpi, 40000 / 900 rounds up to 45 and 45 / 8 to 6, which gives 49 bins.
    return 8 * LObj::rational(ninths, int64_t{ 8 }).Ceil() + 1;
}

void CGarbageSizeCalculator::BuildHistogram()
{
    histogram.DeleteAll();
    histogram.SetSize(static_cast<int>(InitialBinCount()));
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int height = info->GetHeight();
    LObj::CTreeBase tree;
    CConnectedAreaBuilder<CGarbageConnectedArea> builder(tree, info->GetWidth(), nullptr);
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(image.Ptr());
    for (int y = 0; y < height; ++y) {
        builder.AddLine(reader->GetLine(y));
        reader->ReleaseLine(y);
        // Counting after each row keeps in the tree only the areas that reach this row, which the
        // next line may still extend.
        CountCompleteAreas(tree, y, histogram);
    }
    // An empty line below the image completes the areas of the last row.
    builder.AddLine(RLE_EMPTY_LINE);
    CountCompleteAreas(tree, height, histogram);
    total = builder.GetAreaCount();
}

void CGarbageSizeCalculator::MergeBins(int64_t factor)
{
    if (factor < 2) {
        LObj::GenerateInternalError("garbagesizecalculator", 234);
    }
    // The division drops the bins of an incomplete last group: 49 bins merged by 8 become 6, and
    // bin 48 with the largest areas goes, though total still counts them. Merging in place works
    // because bin j is written only after its group, which starts at j * factor, has been read.
    const int merged = static_cast<int>(histogram.Size() / factor);
    int32_t* bins = histogram.GetPtr();
    for (int j = 0; j < merged; ++j) {
        int32_t sum = 0;
        for (int64_t i = j * factor; i < (j + 1) * factor; ++i) {
            sum += bins[i];
        }
        bins[j] = sum;
    }
    histogram.SetSize(merged);
    binWidth = static_cast<int32_t>(binWidth * factor);
}

bool CGarbageSizeCalculator::FindThreshold(int& threshold) const
{
    const int n = histogram.Size();
    if (n < 1) {
        LObj::GenerateInternalError("garbagesizecalculator", 223);
    }
    const int32_t* h = histogram.GetPtr();
    const int64_t modeEnd = std::min<int64_t>(n - 1, ScaledSquare(Rational1Over10000()));
    int mode = 0;
    for (int i = 1; i <= modeEnd; ++i) {
        if (h[i] > h[mode]) {
            mode = i;
        }
    }
    if (h[mode] == 0) {
        return false;
    }
    // Ending at n - 2 keeps the reads of the next bin in both walks below inside the histogram.
    const int64_t limit = std::min<int64_t>(n - 2, ScaledSquare(Rational1Over3600()));
    int peakEnd = mode;
    while (peakEnd <= limit && h[peakEnd + 1] >= h[peakEnd]) {
        ++peakEnd;
    }
    if (peakEnd > limit) {
        return false;
    }
    int valley = peakEnd;
    while (valley <= limit && h[valley] > 0 && h[valley + 1] <= h[valley]) {
        ++valley;
    }
    if (valley > limit) {
        return false;
    }
    // A flat valley floor is walked back to its start and the threshold put in its middle: a floor
    // from bin 6 to bin 9 gives 7.
    int floorStart = valley;
    while (floorStart > peakEnd && h[floorStart - 1] == h[floorStart]) {
        --floorStart;
    }
    threshold = (valley + floorStart) / 2;
    int64_t small = 0;
    for (int i = 1; i <= valley && i < n; ++i) {
        small += h[i];
    }
    // A valley with less than 95 percent of the areas in bins 1 up to it is accepted at once;
    // otherwise it must also be lower than a fifth of the mode.
    if (small < int64_t{ 95 } * total / 100) {
        return true;
    }
    if (h[valley] >= h[mode] / 5) {
        return false;
    }
    if (mode == 1) {
        return true;
    }
    return small > total / 15;
}

void CGarbageSizeCalculator::Calculate()
{
    BuildHistogram();
    binWidth = 1;
    // The largest factor that divides every occupied bin's index wins, so regularly spaced gaps
    // are not taken for valleys. The last bin's index is a multiple of 8, so the areas gathered
    // there do not spoil the test.
    for (const int factor : { 8, 4, 2 }) {
        const int32_t* h = histogram.GetPtr();
        bool aligned = true;
        for (int i = 0; i < histogram.Size() && aligned; ++i) {
            aligned = h[i] == 0 || i % factor == 0;
        }
        if (aligned) {
            MergeBins(factor);
            break;
        }
    }
    // Bins widen with the square of the resolution: 600 dpi gives 3 * 3 = 9 sizes a bin, but after
    // a merge by 8 the quotient is 1 and nothing more is merged. Below 400 dpi this step does
    // nothing.
    const int64_t q = resolution / 200;
    const int64_t m = q * q / binWidth;
    if (m > 1) {
        MergeBins(m);
    }
    int threshold = 0;
    // The result is the largest pixel count its bin covers: bin 4 at width 9 gives 5 * 9 - 1 = 44.
    result = FindThreshold(threshold) ? static_cast<int32_t>((int64_t{ threshold } + 1) * binWidth - 1) : -1;
}

void CGarbageSizeCalculator::CalculateRepeated()
{
    Calculate();
    if (result == -1) {
        return;
    }
    // The search below clears bins, so the full histogram is put back at the end for GetHistogram.
    const LObj::CFastArray<int32_t, 400> saved = histogram;
    int32_t* h = histogram.GetPtr();
    int threshold = (result + 1) / binWidth - 1;
    int last = 0;
    while (threshold > 1) {
        // Clearing the bins below the accepted threshold makes the next search start from a later
        // peak. A refused search may already have overwritten threshold, so last keeps the
        // accepted one for the result.
        std::fill(h + last, h + threshold, 0);
        last = threshold;
        if (!FindThreshold(threshold)) {
            break;
        }
    }
    result = static_cast<int32_t>((int64_t{ last } + 1) * binWidth - 1);
    histogram = saved;
}

} // namespace Image
