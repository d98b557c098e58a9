// The double-page split detection, registered as "Image.DoublePageSplit": a detector per call finds the split line,
// the page geometry its pages, and a new "Image.DoublePageSplitResult" holds them. No state between calls.
#pragma once
#include "idoublepagesplit.h"

namespace Image {

class CDoublePageSplit : public IDoublePageSplit {
public:
    // A null image is an internal error; null or other parameters too, unless the colority gives the unanalysed
    // result.
    void Detect(LObj::CPtr<IDoublePageSplitResult>& result, const IImage* image, const LObj::IObject* params) override;
};

// What a split line from (x1, 0) to (x2, height) of a width x height frame measures: its skew in degrees (less 90
// in orientation 2), its distance from the farther left corner, and both pages as rectangles of the frame turned
// by the skew, the corner triangles the turn brings in left out.
struct CSplitMeasures {
    double Angle = 0.0;
    int LeftPageWidth = 0;
    LObj::CRect Left;
    LObj::CRect Right;
};
CSplitMeasures MeasureSplit(int width, int height, int x1, int x2, int orientation);

} // namespace Image
