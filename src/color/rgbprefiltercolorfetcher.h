// Pixels of the filter colour inside a region lightened by a table of their chroma, one row a fetch; hue and
// saturation from the HSL image, lightness from the colour image.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CRGBPreFilterColorFetcher : public IRGBImageFetcher, public CFilterColorFetcherBase {
public:
    CRGBPreFilterColorFetcher(const IImage* colorImage, const IImage* hslImage, const IRegion* region, int colorIndex,
        const double table[256]);
    void Fetch(int y, IRGBImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> colorReader;
    LObj::CPtr<IRGBImageReader> hslReader;
    CHueWindow window;
    double table[256];
};

} // namespace Image
