// Conversion of any image to gray: ink density, or brightness when the parameters ask for inverted gray.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CColorityConverterToGray : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
