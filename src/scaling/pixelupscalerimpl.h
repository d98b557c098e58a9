// The edge-directed enlargement of gray images by 2 (mode 1) or 3 (mode 5): every source pixel becomes a block,
// and where a direct neighbour differs the block's four corners are reshaped along diagonal edges. Strips of
// max(260000 / result width, 5) source rows; five source rows held at a time.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

class IPixelUpscalerParams;

// The blocks of one source row: rows[0..4] are source rows y - 2 .. y + 2 (clamped), out[0..f-1] the result
// rows of the block row. Columns 0, 1, W - 2 and W - 1 stay plain copies.
void UpscaleRow(const uint8_t* const rows[5], int width, int factor, uint8_t* const* out);

class CPixelUpscalerImplBase {
public:
    CPixelUpscalerImplBase(const IImage* image, const IPixelUpscalerParams* params);

protected:
    LObj::CPtr<const IImage> sourceImage;
    int mode = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int factor = 2;
    int resultWidth = 0;
    int resultHeight = 0;
    int stripRows = 5;
};

class CPixelUpscalerImpl : public CPixelUpscalerImplBase, public IGrayImageFetcher {
public:
    CPixelUpscalerImpl(const IImage* image, const IPixelUpscalerParams* params);
    void Fetch(int y, IGrayImageWriter* writer) override;
};

} // namespace Image
