// RGB from an HSL image inside a region, one row a fetch, its lightness stretched from low..high to 0..255.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CRGBDynRangeImageFetcher : public IRGBImageFetcher, public CFilterColorFetcherBase {
public:
    CRGBDynRangeImageFetcher(const IImage* hslImage, const IRegion* region, int low, int high);
    void Fetch(int y, IRGBImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> reader;
    int low;
    int high;
};

} // namespace Image
