// The averaging of gray and RGB images over a square window, the whole image or only inside a region; other
// colorities and images smaller than the window come back as themselves.
#pragma once
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class CAveragingTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // A lazy image: the smoothed pixels inside the region, the source's outside it.
    void LimitToRegion(const IImage* source, const IImage* smoothed, const IRegion* region,
        LObj::CPtr<IImage>& result);
};

} // namespace Image
