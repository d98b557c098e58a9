// The unsharp mask, registered as "Image.UnsharpMaskFilter": gray and RGB images sharpened against a Gaussian-
// blurred copy, with an amount and a threshold. Bitonal images come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CUnsharpMaskFilter : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
