// Row fetcher of the isolated-point filter: drops one-pixel runs inside the region whose eight neighbours are white.
#pragma once
#include "tesselapi.h"

namespace Image {

class CRemoveIsolatedPointsImpl : public IRLEImageFetcher {
public:
    CRemoveIsolatedPointsImpl(const IImage* image, const IRegion* region);

    const IImageInfo* GetResultImageInfo() const { return resultInfo.Ptr(); }
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> source;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultInfo;
    LObj::CPtr<IRegion> region;
};

} // namespace Image
