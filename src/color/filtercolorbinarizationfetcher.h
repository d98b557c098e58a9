// Bitonal, one row a fetch: inside a region, the pixels of the filter colour's hue (from the HSL image) whose
// lightness in the colour image is at most a threshold are black; runs end with the region's runs.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CFilterColorBinarizationFetcher : public IRLEImageFetcher, public CFilterColorFetcherBase {
public:
    CFilterColorBinarizationFetcher(const IImage* colorImage, const IImage* hslImage, const IRegion* region,
        int colorIndex, int threshold);
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> colorReader;
    LObj::CPtr<IRGBImageReader> hslReader;
    CHueWindow window;
    int threshold;
};

} // namespace Image
