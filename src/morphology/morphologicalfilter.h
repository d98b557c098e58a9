// The engine of the bitonal morphology: erosion and dilation of the black runs of one data block along rows, the
// column direction through two transpositions, and the four operations built from them.
#pragma once
#include "imorphologicalfilteringparams.h"
#include "rle/rleimage.h"

namespace Image {

class CMorphologicalFilter {
public:
    // Erosion (1) and dilation (3), the two basic operations.
    enum { Erode = MO_Erosion, Dilate = MO_Dilation };

    CMorphologicalFilter(CRLEImage& source, const IMorphologicalFilteringParams* params);
    void Run();
    // An empty handle means an all-white result.
    void GetResult(CRLEImage& data) { data = result; }

    void ApplyBasic(CRLEImage& target, const CRLEImage& data, int basic) const;
    void ApplyToRows(CRLEImage& target, const CRLEImage& data, int basic) const;
    static void Combine(CRLEImage& target, const CRLEImage& a, const CRLEImage& b, int basic);

    // The row passes over whole blocks, in one walk over the runs, independent of r and of the width.
    static void ErodeRows(CRLEImage& target, const CRLEImage& data, int r);
    static void DilateRows(CRLEImage& target, const CRLEImage& data, int r);

private:
    CRLEImage source;
    int operation = MO_Unset;
    int shape = 0;
    // Held in int and clamped to 32767: a wider element changes nothing more on lines of 16-bit coordinates.
    int radius = 0;
    CRLEImage result;
};

} // namespace Image
