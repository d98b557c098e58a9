// The run-length histograms of a patch: one pass over its rows, the row run carried along each row and one run
// per column carried down the patch.
#include "rlehistogramcalculator.h"
#include <algorithm>
#include "toolset/objectmodel.h"

namespace Image {

CRLEHistogramCalculator::CRLEHistogramCalculator(int threshold, int binCount, int patchSize)
    : Threshold(threshold), BinCount(binCount), PatchSize(patchSize), LastBin(binCount - 1)
{
}

void CRLEHistogramCalculator::Calculate(const IImage* patch, CRunHistogram (&histograms)[4])
{
    if (patch == nullptr) {
        LObj::GenerateInternalError("rlehistogramcalculator", 57);
        return;
    }
    if (patch->GetColority() != C_Gray) {
        LObj::GenerateInternalError("rlehistogramcalculator", 61);
        return;
    }
    const LObj::CPtr<IImageInfo> info = patch->GetImageInfo();
    if (info->GetWidth() != PatchSize || info->GetHeight() != PatchSize) {
        LObj::GenerateInternalError("rlehistogramcalculator", 66);
        return;
    }
    for (CRunHistogram& histogram : histograms) {
        histogram.SetSize(BinCount);
        std::fill(histogram.begin(), histogram.end(), 0);
    }
    ColumnColours.SetSize(PatchSize);
    ColumnLengths.SetSize(PatchSize);
    int* const rowRuns[2] = { histograms[RH_WhiteRows].GetPtr(), histograms[RH_BlackRows].GetPtr() };
    int* const columnRuns[2] = { histograms[RH_WhiteColumns].GetPtr(), histograms[RH_BlackColumns].GetPtr() };
    uint8_t* const colours = ColumnColours.GetPtr();
    int* const lengths = ColumnLengths.GetPtr();
    const int last = LastBin;
    const int threshold = Threshold;
    const int size = PatchSize;
    const auto record = [last](int* histogram, int length) { ++histogram[std::min(length - 1, last)]; };

    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(patch);
    for (int y = 0; y < size; ++y) {
        const CGrayColor* row = reader->GetLine(y);
        uint8_t rowColour = row[0].Value > threshold ? 1 : 0;
        int rowLength = 0;
        for (int x = 0; x < size; ++x) {
            const uint8_t colour = row[x].Value > threshold ? 1 : 0;
            if (y == 0) {
                colours[x] = colour;
                lengths[x] = 1;
            } else if (colour != colours[x]) {
                record(columnRuns[colours[x]], lengths[x]);
                colours[x] = colour;
                lengths[x] = 1;
            } else {
                ++lengths[x];
            }
            if (colour != rowColour) {
                record(rowRuns[rowColour], rowLength);
                rowColour = colour;
                rowLength = 1;
            } else {
                ++rowLength;
            }
        }
        record(rowRuns[rowColour], rowLength);
        RowColour = rowColour;
        RowLength = rowLength;
        reader->ReleaseLine(y);
    }
    for (int x = 0; x < size; ++x) {
        record(columnRuns[colours[x]], lengths[x]);
    }
}

} // namespace Image
