// Painting: paint regions filled with their colours on bitonal, gray and RGB images, as lazy images; one region
// through the region painter, several along a sweep line. No region with pixels gives the source itself.
#pragma once
#include "ipaintingparams.h"
#include "common/keepgeometry.h"

namespace Image {

class CPaintingTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
