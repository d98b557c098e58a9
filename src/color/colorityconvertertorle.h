// Conversion of any image to bitonal: black where the ink density reaches the threshold of the parameters.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CColorityConverterToRLE : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
