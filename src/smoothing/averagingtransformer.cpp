// The averaging transformer, registered as "Image.AveragingTransformer": the box filter on the whole image,
// then, with a region, the region-replacing fetcher over the source and the smoothed copy.
#include "averagingtransformer.h"
#include "common/checkedregion.h"
#include "common/lazyimage.h"
#include "frame/registration.h"
#include "iaveragingparams.h"
#include "toolset/boxsmoothfilter.h"
#include "toolset/objectmodel.h"
#include "toolset/replaceregion.h"

namespace Image {

void CAveragingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("averagingtransformer", 29);
    }
    // Comes before the early returns below, so the chain gets its entry even when the image comes
    // back unchanged.
    AppendConverter(converters, this, image, params);
    const int colority = image->GetColority();
    // Tested ahead of params, so an image of another colority needs no parameters. The result is
    // then the source object itself, not a copy.
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("averagingtransformer", 42);
    }
    const IAveragingParams* averaging = CheckCast<IAveragingParams>(params);
    const int n = averaging->GetWindowSize();
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // The window has to fit both sides: with n = 5 an image of 4 x 100 is returned as it is, while
    // one of 5 x 5 is filtered.
    if (info->GetWidth() < n || info->GetHeight() < n) {
        result = const_cast<IImage*>(image);
        return;
    }
    CBoxSmoothFilter filter(CSize(n, n));
    LObj::CPtr<IImage> smoothed;
    // The filter knows nothing of the region, so pixels just inside its edge are averaged with
    // neighbours outside it.
    filter.Smooth(smoothed, image);
    const LObj::CPtr<IRegion> region = averaging->GetRegion();
    if (region != nullptr) {
        LimitToRegion(image, smoothed.Ptr(), region.Ptr(), result);
    } else {
        result = smoothed;
    }
}

void CAveragingTransformer::LimitToRegion(const IImage* source, const IImage* smoothed, const IRegion* region,
    LObj::CPtr<IImage>& result)
{
    if (source == nullptr) {
        LObj::GenerateInternalError("averagingtransformer", 89);
    }
    if (smoothed == nullptr) {
        LObj::GenerateInternalError("averagingtransformer", 90);
    }
    if (region == nullptr) {
        LObj::GenerateInternalError("averagingtransformer", 91);
    }
    const LObj::CPtr<IRegion> checked = CheckedRegionOrWholeImage(source, region, "averagingtransformer", 95);
    // The fetcher class must match the pixel type of the source. Transform lets only gray and RGB
    // come this far, but the method is public, so other callers end in the default branch.
    switch (source->GetColority()) {
    case C_Gray:
        result = LazyImage(new CReplaceRegionGray(source, smoothed, checked.Ptr()));
        break;
    case C_RGB:
        result = LazyImage(new CReplaceRegionRGB(source, smoothed, checked.Ptr()));
        break;
    default:
        LObj::GenerateInternalError("averagingtransformer", 124);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAveragingTransformer)
