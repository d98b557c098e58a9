// The fast median of gray images over the (2r + 1) x (2r + 1) window; the converter chain is left untouched.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CFastMedianImageTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
