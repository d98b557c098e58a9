// Conversion of any image to RGB; it takes no parameters.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CColorityConverterToRGB : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
