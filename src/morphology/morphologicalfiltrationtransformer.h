// The bitonal morphology, registered as "Image.MorphologicalFilter": erosion, dilation, opening or closing of the
// black areas with a segment, a square or a cross; gray and RGB come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CMorphologicalFiltrationTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
