// The frame remover, registered as "Image.HalvardFrameRemover": whitens the thin dark strips between the paper
// and the image's edges. The paper is the large near-white areas made solid; of the rest, only what an opening
// by a tenth of the image's sides drops is painted white, so wide dark margins and the page itself stay.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CHalvardFrameRemover : public CKeepGeometry<> {
public:
    // params is not read: the remover takes none.
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

// The steps, stateless.
LObj::CPtr<IRegion> BuildPageMask(const IImage* image);
// Drops the areas below minimumArea, keeping the order of the others.
void RemoveSmallAreas(LObj::CArray<LObj::CPtr<IRegion>>& areas, int minimumArea);
LObj::CPtr<IRegion> BuildFrameRegion(const IRegion* pageMask, const CSize& size);
// A writable copy of the image with the region painted in its colority's white.
LObj::CPtr<IImage> FillRegionWithWhite(const IImage* image, const IRegion* region);

} // namespace Image
