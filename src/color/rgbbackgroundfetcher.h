// The colour image kept where either of two bitonal masks is black inside a region, white everywhere else;
// one row a fetch.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CRGBBackgroundFetcher : public IRGBImageFetcher, public CFilterColorFetcherBase {
public:
    CRGBBackgroundFetcher(const IImage* colorImage, const IImage* maskA, const IImage* maskB, const IRegion* region);
    void Fetch(int y, IRGBImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> colorReader;
    LObj::CPtr<IRLEImageReader> readerA;
    LObj::CPtr<IRLEImageReader> readerB;
    std::vector<int16_t> either;
    std::vector<int16_t> keep;
};

} // namespace Image
