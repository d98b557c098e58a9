// Common part of the cut fetchers.
#include "cutimagebase.h"
#include <algorithm>
#include "toolset/objectmodel.h"

namespace Image {

CCutImageBase::CCutImageBase(const IImage* image, const IRegion* sourceRegion) : sourceImage(image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("cutimagebase", 26);
    }
    // Tested before cloning, so that a missing region is reported rather than dereferenced.
    if (sourceRegion == nullptr) {
        LObj::GenerateInternalError("cutimagebase", 27);
    }
    region = sourceRegion->Clone();
    const LObj::CPtr<IImageInfo> info = sourceImage->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    cutRect = region->GetBoundingRect();
    if (!LObj::CRect(0, 0, sourceWidth, sourceHeight).IncludesRect(cutRect)) {
        LObj::GenerateInternalError("cutimagebase", 31);
    }
    if (region->IsEmpty()) {
        LObj::GenerateInternalError("cutimagebase", 39);
    }
    if (cutRect.IsEmpty()) {
        LObj::GenerateInternalError("cutimagebase", 41);
    }
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    resultImageInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
    editor->SetSize(resultImageInfo.Ptr(), cutRect.Width(), cutRect.Height());
}

CCutImageBase::~CCutImageBase() = default;

int CCutImageBase::StripEnd(int row) const
{
    return std::min(cutRect.Height(), StripBegin(row) + rowsPerStrip);
}

} // namespace Image
