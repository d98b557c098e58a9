// Auto levels, registered as "Image.AutoLevelsTransformer": the creator's levels for the image with the
// transformer's tuning values, applied by the levels adjustment. Bitonal images come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CAutoLevelsTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
