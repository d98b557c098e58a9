// Row fetcher of garbage removal: drops every run of an 8-connected black area of at most N pixels whose
// bounding-box centre lies inside the region.
#pragma once
#include "toolset/regiontransformationbase.h"

namespace Image {

class CRemoveGarbageImpl : public IRLEImageFetcher, private CRegionTransformationBase {
public:
    CRemoveGarbageImpl(const IImage* image, const IRegion* region, int garbageSize);
    ~CRemoveGarbageImpl() override;

    const IImageInfo* GetResultImageInfo() const { return imageInfo.Ptr(); }
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    int garbageSize = 1;
};

} // namespace Image
