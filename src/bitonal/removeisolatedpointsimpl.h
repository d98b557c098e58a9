// Row fetcher of the isolated-point filter: drops one-pixel runs inside the region whose eight neighbours are white.
#pragma once
#include "toolset/regiontransformationbase.h"

namespace Image {

class CRemoveIsolatedPointsImpl : public IRLEImageFetcher, private CRegionTransformationBase {
public:
    CRemoveIsolatedPointsImpl(const IImage* image, const IRegion* region);

    const IImageInfo* GetResultImageInfo() const { return imageInfo.Ptr(); }
    void Fetch(int y, IRLEImageWriter* writer) override;
};

} // namespace Image
