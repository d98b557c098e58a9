// Sobel gradient magnitudes, (|Sx| + |Sy|) / 8, of an image of any colority converted to gray first;
// a gray image computed at once. Takes no parameters.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CGradientMagnitudeCalculator : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
