// Removal of isolated points (single black pixels with eight white neighbours) inside a region.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CIsolatedPointsFilter : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
