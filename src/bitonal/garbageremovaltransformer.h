// Garbage removal from bitonal images: isolated points, then small 8-connected black areas, inside a region.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CGarbageRemovalTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

// The garbage size of the image's statistics inside the region (taken on the image cut to the region
// unless the region is the whole image), or -1 when none is found.
int CalculateAutomaticGarbageSize(const IImage* image, const IRegion* region, bool repeated);

} // namespace Image
