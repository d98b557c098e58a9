// Garbage removal, registered as "Image.GarbageRemovalTransformer". It runs the isolated-point filter and,
// for statistics inside a region, the cut by name.
#include "garbageremovaltransformer.h"
#include "frame/registration.h"
#include "icutparams.h"
#include "igarbageremovalparams.h"
#include "iisolatedpointsremovalparams.h"
#include "removegarbageimpl.h"
#include "common/checkedregion.h"
#include "common/runbyname.h"
#include "toolset/garbagesizecalculator.h"

namespace Image {

namespace {

// Cleans a bitonal image in two passes: isolated points first, then black areas up to a size that
// is given or measured. Transform runs the point filter by name, measures the size on the filtered
// image if the parameters hold -1, and builds the result from a row fetcher if the size is above
// 1. Filtering first keeps isolated points from weighing on the measured size. The region is
// resolved once and shared by all these steps.
void RemoveIsolatedPointsInRegion(LObj::CPtr<IImage>& result, const IImage* image, const IRegion* region)
{
    const LObj::CPtr<IIsolatedPointsRemovalParams> params =
        CreateObject<IIsolatedPointsRemovalParams>(L"Image.IsolatedPointsRemovalParams");
    params->SetRegion(region);
    ApplyTransformer(result, image, L"Image.IsolatedPointsFilter", params.Ptr(), nullptr);
}

void CutToRegion(LObj::CPtr<IImage>& result, const IImage* image, const IRegion* region, const CColor& fill)
{
    const LObj::CPtr<ICutParams> params = CreateObject<ICutParams>(L"Image.CutParams");
    params->SetRegion(region);
    params->SetFillColor(fill);
    ApplyTransformer(result, image, L"Image.CutTransformer", params.Ptr(), nullptr);
}

} // namespace

int CalculateAutomaticGarbageSize(const IImage* image, const IRegion* region, bool repeated)
{
    if (image == nullptr || image->GetColority() != C_BW) {
        LObj::GenerateInternalError("garbageremovaltransformer", 72);
    }
    if (region == nullptr || region->IsEmpty()) {
        LObj::GenerateInternalError("garbageremovaltransformer", 73);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CRect whole(0, 0, info->GetWidth(), info->GetHeight());
    const LObj::CRect bounds = region->GetBoundingRect();
    // The region must lie inside the image; a bounding rectangle that reaches even one column past
    // the width is an error.
    if (!whole.IncludesRect(bounds)) {
        LObj::GenerateInternalError("garbageremovaltransformer", 79);
    }
    LObj::CPtr<IImage> statistics;
    // Both tests are needed: a region with a ragged outline can have the whole image as its
    // bounding rectangle and still leave pixels out. Only a full rectangle lets the image be
    // measured without a cut.
    if (bounds == whole && region->IsRectangle()) {
        statistics = const_cast<IImage*>(image);
    } else {
        // The white fill keeps pixels outside the region from being counted as black areas.
        CutToRegion(statistics, image, region, CColor::FromPacked(0x00FFFFFFu));
    }
    // The calculator is given bitonal images only; if the cut comes back in another colority, the
    // answer is -1, as when no size is found.
    if (statistics->GetColority() != C_BW) {
        return -1;
    }
    CGarbageSizeCalculator calculator(statistics.Ptr());
    if (repeated) {
        calculator.CalculateRepeated();
    } else {
        calculator.Calculate();
    }
    return calculator.GetResult();
}

void CGarbageRemovalTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("garbageremovaltransformer", 28);
    }
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("garbageremovaltransformer", 29);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("garbageremovaltransformer", 31);
    }
    const IGarbageRemovalParams* removalParams = CheckCast<IGarbageRemovalParams>(params);
    const LObj::CPtr<IRegion> region =
        CheckedRegionOrWholeImage(image, removalParams->GetRegion().Ptr(), "garbageremovaltransformer", 36);
    // Every later step works on the image without its isolated points.
    LObj::CPtr<IImage> cleaned;
    RemoveIsolatedPointsInRegion(cleaned, image, region.Ptr());
    int garbageSize = removalParams->GetGarbageSize();
    if (garbageSize == -1) {
        garbageSize = CalculateAutomaticGarbageSize(cleaned.Ptr(), region.Ptr(), removalParams->GetRepeatSizeSearch());
    }
    // Sizes of 1 and below need no second pass, and neither does a measured size of -1, so the
    // image without its isolated points is the result. With size 5, the fetcher considers areas of
    // 1 to 5 pixels for removal.
    if (garbageSize > 1) {
        const LObj::CPtr<CRemoveGarbageImpl> fetcher = new CRemoveGarbageImpl(cleaned.Ptr(), region.Ptr(), garbageSize);
        const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
        result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
    } else {
        result = cleaned;
    }
    // Appended once for the whole removal, with the image as it came in and not the filtered one.
    AppendConverter(converters, this, image, params);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGarbageRemovalTransformer)
