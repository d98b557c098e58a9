// The pixel upscaler, registered as "Image.PixelUpscaler": gray images enlarged by 2, 3 or 4 in one of 14 modes,
// edge-directed into gray (modes 1 and 5) or through a chain of stretch, smoothing, medians and a threshold into
// bitonal pages. Mode 0 gives the image back.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

class CPixelUpscaler : public CScaleGeometry<IImageTransformer> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
