// The patch-classifier preprocessing, registered as "Image.RQSPreprocessingTransformerClass": the gray form of the
// image classified by the cached patch classifier, then the chain of its class (the gray image kept, or smoothed,
// sharpened and binarized). Parameters and converter chain are ignored; no state, so calls may run at once.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CRQSPreprocessingTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
