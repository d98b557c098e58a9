// Common part of the cut fetchers: the simple base sized to the cut rectangle, and the fetcher's own copy
// of the region.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

class CCutImageBase : public CSimpleTransformationBase {
protected:
    CCutImageBase(const IImage* image, const IRegion* region);

    LObj::CPtr<IRegion> region;
    LObj::CRect cutRect;
};

} // namespace Image
