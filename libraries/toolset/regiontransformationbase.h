// The base of the bitonal row fetchers that work inside a region: the simple base with the bitonal strip
// height, and the fetcher's own clone of the region, which must lie inside the image.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

class CRegionTransformationBase : protected CSimpleTransformationBase {
protected:
    // A missing image is reported at (file, missingLine), a region reaching outside the image at (file, outsideLine).
    CRegionTransformationBase(const IImage* image, const IRegion* region, const char* file, int missingLine,
        int outsideLine);

    LObj::CPtr<IRegion> region;
};

} // namespace Image
