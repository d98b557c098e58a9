// Doubling of images, registered as "Image.StretchTwiceTransformer": 2w x 2h at twice the resolution.
// Gray and RGB by the Fourier kernels, keeping every source pixel; bitonal through the image core's stretch.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

class CStretchTwiceTransformer : public CScaleGeometry<IImageTransformerResolution> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
    int GetResultResolution(int sourceResolution, const LObj::IObject* params) override;
};

} // namespace Image
