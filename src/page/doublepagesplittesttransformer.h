// The double-page split's diagnostic transformer, registered as "Image.DoublePageSplitTestTransformer": an RGB
// page's detection is run and the page geometry's edge-contrast image returned (gray, (w' + 2 h') x (2 h' - 1) for
// the detection size w' x h'); other colorities come back as they are.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

class CDoublePageSplitTestTransformer : public CScaleGeometry<> {
public:
    // Parameters: an IDoublePageSplitParams, or null for the defaults.
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // The detection size w' x h', not the size of the image Transform gives.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
