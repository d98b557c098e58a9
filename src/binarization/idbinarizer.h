// The layer-wise binarizer, registered as "Image.IdBinarizer": gray images through the image core's main
// binarizer; colour images split into colority layers twice, one layer of each binarized, the two united.
// It takes the main binarizer's parameter object ("Image.BinarizationParams") and passes it on.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

// The pixelwise union of two bitonal images of one size, as a new writable image with a's info.
LObj::CPtr<IImage> MergeBitonalImages(const IImage* a, const IImage* b);

class CIdBinarizer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
