// Histogram equalization, registered as "Image.HistogramEqualizationTransformer": gray images on their stored
// bytes, RGB images on their lightness with hue and saturation kept. No parameters; the chain is left as it is.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CEqualizeHistogramTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
