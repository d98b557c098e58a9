// The bitonal inversion fetcher: inside a region black and white change places, by merging the
// row's run boundaries with the region's, never expanding a row to pixels.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

class CInvertRLE : public IRLEImageFetcher, public CSimpleTransformationBase {
public:
    // Keeps its own clone of the region, which must lie inside the image.
    CInvertRLE(const IImage* source, const IRegion* region);

    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<IRegion> region;
};

// The symmetric difference of two lines: their boundary lists merged, equal boundaries cancelled
// (so runs that come to touch join). Returns the position behind the written terminator. a is read eight values
// a step, so at least 8 values past its terminator must be readable, as they are behind every line the image
// core gives; b is read one value at a time.
int16_t* MergeRLEBoundaries(const int16_t* a, const int16_t* b, int16_t* out);

} // namespace Image
