// The cut fetcher of bitonal images: works on run lists only, never on pixels.
#pragma once
#include "cutimagebase.h"

namespace Image {

class CCutImageRLE : public IRLEImageFetcher, public CCutImageBase {
public:
    // fillBlack: pixels of the cut rectangle outside the region become black, else white.
    CCutImageRLE(const IImage* image, const IRegion* region, bool fillBlack);
    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    bool fillBlack;
};

} // namespace Image
