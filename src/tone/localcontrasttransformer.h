// The local contrast transformer, registered as "Image.LocalContrastTransformer": each pixel's deviation from
// the local mean amplified where the local range (the smoothed running maximum minus the smoothed running
// minimum over a window of up to 171 x 171) is small, the local mean moved toward a target brightness; RGB
// through its gray form, the change carried into the channels. Images below 100 x 100, bitonal ones and the
// setting switched off give the source back. The whole image is read when it runs.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CLocalContrastTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
