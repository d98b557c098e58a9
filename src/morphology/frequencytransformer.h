// The frequency transformer: each gray plane (an RGB image's inverted channels) through a Laplacian pyramid
// whose detail levels are scaled by their gains; bitonal images come back as themselves.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CFrequencyTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // One writable gray plane, in place.
    void ProcessPlane(IImage* plane, const LObj::IObject* params);
};

} // namespace Image
