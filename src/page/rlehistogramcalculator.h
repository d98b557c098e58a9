// The run-length histograms of one square gray patch: white and black runs along its rows and its columns, bin i
// counting runs of length i + 1 and the last bin every longer run. One calculator serves every patch of a call.
#pragma once
#include "tesselapi.h"

namespace Image {

// The four histograms of a patch, in this order.
enum TRunHistogram { RH_WhiteRows = 0, RH_WhiteColumns = 1, RH_BlackRows = 2, RH_BlackColumns = 3 };
typedef LObj::CFastArray<int, 16> CRunHistogram;

struct CRLEHistogramCalculator {
    // binCount and patchSize at least 1 (the caller's check).
    CRLEHistogramCalculator(int threshold, int binCount, int patchSize);

    // A pixel is black when its ink density exceeds the threshold. The patch must be present, gray and exactly
    // patchSize square (internal errors otherwise). The histograms are resized once and then only reset.
    void Calculate(const IImage* patch, CRunHistogram (&histograms)[4]);

    int Threshold;
    int BinCount;
    int PatchSize;
    int LastBin;
    // Per column, 1 = black: the colour of its current run, then the current row's colours; both padded with
    // equal bytes so that rows compare and scan eight columns at a time.
    LObj::CFastArray<uint8_t, 16> ColumnColours;
    LObj::CFastArray<uint8_t, 16> RowColours;
    // Per column: the row where its current run began (its length is the current row minus this).
    LObj::CFastArray<int, 16> ColumnRunStarts;
};

} // namespace Image
