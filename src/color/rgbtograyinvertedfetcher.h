// Brightness gray (0 black) of an RGB image, one row per fetch, through the primitives' colour-to-gray
// routine, with the fixed-point formula in its place whenever the routine reports anything but success.
#pragma once
#include "tesselapi.h"

namespace Image {

class CRGBToGrayInvertedFetcher : public IGrayImageFetcher {
public:
    explicit CRGBToGrayInvertedFetcher(const IImage* source);
    void Fetch(int row, IGrayImageWriter* writer) override;

private:
    LObj::CPtr<IRGBImageReader> reader;
    int width = 0;
    int height = 0;
};

} // namespace Image
