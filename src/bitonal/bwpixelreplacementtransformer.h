// The bitonal pixel replacement, registered as "Image.BWPixelReplacementTransformer": a gray or RGB image
// painted through a bitonal mask inside paint regions, each with its colour and stroke expansion.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CBWPixelReplacementTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
