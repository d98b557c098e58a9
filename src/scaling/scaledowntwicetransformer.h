// Halving of images, registered as "Image.ScaleDownTwiceTransformer": ((w + 1) / 2) x ((h + 1) / 2), at
// (r + 1) / 2 dpi. Gray and RGB through the image core's area stretch, bitonal by the 2 x 2 count rule.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

class CScaleDownTwiceTransformer : public CScaleGeometry<IImageTransformerResolution> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
    int GetResultResolution(int sourceResolution, const LObj::IObject* params) override;
};

} // namespace Image
