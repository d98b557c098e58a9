// Gray morphology: the nine operations of the min-max filter on gray images, and on RGB images plane by
// plane through their inverted channels; bitonal images come back as themselves.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CGrayMorphologyTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // One operation (1 ... 9) in place on a writable gray image.
    void ApplyOperation(IImage* image, int operation, int radius, int direction);
    // target = target + 255 - subtrahend, per pixel.
    void StoreInvertedDifference(IImage* target, const IImage* subtrahend);
};

} // namespace Image
