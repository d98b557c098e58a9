// Multiscale local contrast, registered as "Image.MultiscaleLocalContrastTransformer": the lightly smoothed gray
// image described by its min-max pyramid, whose level image (smoothed wide) drives a shadows/highlights correction
// and the amplified detail; colour images balanced first (optionally) and given the new brightness back by ratio.
// Bitonal images and sides below 33 come back as they are; an RGB image whose colours cannot be balanced comes
// back gray.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CMultiscaleLocalContrastTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
