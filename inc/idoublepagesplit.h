// The double-page split detection ("Image.DoublePageSplit"): the split line of an open book's scan, its skew, the
// orientation and both pages, in a new "Image.DoublePageSplitResult".
#pragma once
#include "idoublepagesplitparams.h"

namespace Image {

class TESSEL_API IDoublePageSplit : public virtual LObj::IObject {
public:
    // Gray and RGB are analysed with params, an IDoublePageSplitParams; another colority gives the unanalysed
    // result (Angle 180, LeftPageWidth and both split ends -1, Score 0, Orientation 0, zero rectangles).
    virtual void Detect(LObj::CPtr<IDoublePageSplitResult>& result, const IImage* image,
        const LObj::IObject* params) = 0;
};

} // namespace Image
