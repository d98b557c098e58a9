// Smoothing of bitonal stroke edges by one pixel: bumps, notches and run ends that stick out or fall back.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CPimplesFiltrationTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
