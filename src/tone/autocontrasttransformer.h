// Auto contrast, registered as "Image.AutoContrastTransformer": input levels from two cut points of the
// brightness histogram, scaled towards no change by the strength, applied by the levels adjustment; all
// channels of an RGB image get the same levels. Bitonal images come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CAutoContrastTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    void ApplyAutoContrast(LObj::CPtr<IImage>& result, const IImage* image, double clipPercent, int strength);
};

} // namespace Image
