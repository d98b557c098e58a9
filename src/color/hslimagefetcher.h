// The HSL image of an RGB image inside a region, one row a fetch: each pixel of the region's runs becomes its
// lightness, saturation and hue in the places of blue, green and red; the rest keeps the source's bytes.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CHSLImageFetcher : public IRGBImageFetcher, public CFilterColorFetcherBase {
public:
    CHSLImageFetcher(const IImage* image, const IRegion* region);
    void Fetch(int y, IRGBImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> reader;
};

} // namespace Image
