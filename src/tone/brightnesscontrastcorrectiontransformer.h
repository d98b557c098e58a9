// Brightness and contrast: gray and RGB images through the five tone curves as lazy images, one row a fetch;
// bitonal images come back as themselves.
#pragma once
#include "ibrightnesscontrastcorrectionparams.h"
#include "common/keepgeometry.h"

namespace Image {

class CBrightnessContrastCorrectionTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
