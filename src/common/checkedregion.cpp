// The region a transformer works in.
#include "checkedregion.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// Turns an optional region into a definite one and compares only its bounding rectangle with the
// image, so one column past the right edge is enough for the error.
LObj::CPtr<IRegion> CheckedRegionOrWholeImage(const IImage* image, const IRegion* region, const char* file,
    int outsideLine)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CRect whole(0, 0, info->GetWidth(), info->GetHeight());
    LObj::CPtr<IRegion> result = GetRegionOrWholeImage(region, whole);
    if (!whole.IncludesRect(result->GetBoundingRect())) {
        LObj::GenerateInternalError(file, outsideLine);
    }
    return result;
}

} // namespace Image
