// The dithering binarizer: gray and RGB images to bitonal ones by ordered dithering or error diffusion.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CDitheringBinarizer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
