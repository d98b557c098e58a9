// The denoise transformer: RGB images through the denoise filter with the parameters' profile; gray and bitonal
// images, and RGB images with an empty profile, come back as themselves.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CDenoiseTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
