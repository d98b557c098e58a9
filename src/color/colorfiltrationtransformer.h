// Colour filtration: one colour dropped out of an RGB document inside a region, in three modes (see
// `CColorFilter`); gray and bitonal images come back as themselves once the parameters and region are checked.
#pragma once
#include "icolorfiltrationparams.h"
#include "common/keepgeometry.h"

namespace Image {

class CColorFiltrationTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
