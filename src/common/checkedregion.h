// The region a transformer works in: its parameters' region, or the whole image when they have none.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

// The region itself (a reference of its own) or a rectangle over the whole image; a region reaching
// outside the image is the internal error at the caller's (file, outsideLine).
LObj::CPtr<IRegion> CheckedRegionOrWholeImage(const IImage* image, const IRegion* region, const char* file,
    int outsideLine);

} // namespace Image
