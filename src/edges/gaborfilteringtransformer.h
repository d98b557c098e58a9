// Gabor filtering of gray images by the recursive engine, computed at once; bitonal images come back as
// themselves, and images no larger than 3 x 3 of any other colority as gray zeros.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CGaborFilteringTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
