// The sigma filter, registered as "Image.SigmaFilter": every pixel the mean of the window's pixels whose values
// lie within a threshold of its own, the threshold the measured noise times a factor. RGB is filtered as a luma
// plane and two chroma planes and merged back. Results are marked "wasSigmaFilterApplied", and marked images,
// bitonal ones and images too small for the window come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CSigmaFilter : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
