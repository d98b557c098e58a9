// Inversion of gray, RGB and bitonal images, whole or inside a region.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CInversionTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
