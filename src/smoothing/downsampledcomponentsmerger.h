// The sigma filter's merge of a luma plane and two chroma planes (one sample per cell of up to 2 x 2 pixels)
// back into RGB: a pixel whose colour would leave the RGB cube has its chroma scaled down onto the cube's face,
// and the chroma removed is handed on to the other pixels of its cell, farthest from mid-gray first.
// Strips of an even number of rows; the first row, and the last of an even height, alone.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

// One pixel from brightness l = 255 - Y and the chroma bytes; s receives the chroma scale used (1 when none).
// The plain form converts without limiting.
void ConvertYCbCrToRGB(int l, int cb, int cr, CRGBColor& pixel, double& s);
void ConvertYCbCrToRGBPlain(int l, int cb, int cr, CRGBColor& pixel);

class CDownsampledComponentsMerger : public IRGBImageFetcher {
public:
    CDownsampledComponentsMerger(const IImage* y, const IImage* cb, const IImage* cr);
    void Fetch(int row, IRGBImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> yPlane;
    LObj::CPtr<const IImage> cbPlane;
    LObj::CPtr<const IImage> crPlane;
    int width = 0;
    int height = 0;
    int columnOffset = 1;
    int rowOffset = 1;
    int rowsPerStrip = 2;
};

} // namespace Image
