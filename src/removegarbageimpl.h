// Row fetcher of garbage removal: drops every run of an 8-connected black area of at most N pixels whose
// bounding-box centre lies inside the region.
#pragma once
#include "tesselapi.h"

namespace Image {

class CRemoveGarbageImpl : public IRLEImageFetcher {
public:
    CRemoveGarbageImpl(const IImage* image, const IRegion* region, int garbageSize);
    ~CRemoveGarbageImpl() override;

    const IImageInfo* GetResultImageInfo() const { return resultInfo.Ptr(); }
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> source;
    int garbageSize = 1;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultInfo;
    LObj::CPtr<IRegion> region;
};

} // namespace Image
