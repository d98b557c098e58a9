// Common part of the cut fetchers.
#include "cutimagebase.h"

namespace Image {

CCutImageBase::CCutImageBase(const IImage* image, const IRegion* sourceRegion)
    : CSimpleTransformationBase(CheckedSource(image, "cutimagebase", 26))
{
    // Tested before cloning, so that a missing region is reported rather than dereferenced.
    if (sourceRegion == nullptr) {
        LObj::GenerateInternalError("cutimagebase", 27);
    }
    region = sourceRegion->Clone();
    cutRect = region->GetBoundingRect();
    if (!LObj::CRect(0, 0, width, height).IncludesRect(cutRect)) {
        LObj::GenerateInternalError("cutimagebase", 31);
    }
    if (region->IsEmpty()) {
        LObj::GenerateInternalError("cutimagebase", 39);
    }
    if (cutRect.IsEmpty()) {
        LObj::GenerateInternalError("cutimagebase", 41);
    }
    SetResultSize(cutRect.Width(), cutRect.Height());
}

} // namespace Image
