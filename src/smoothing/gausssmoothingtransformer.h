// Gaussian smoothing of gray and RGB images by the recursive engine; bitonal images come back as themselves.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CGaussSmoothingTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
