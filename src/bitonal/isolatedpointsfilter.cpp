// The isolated-point filter, registered as "Image.IsolatedPointsFilter". Gray and RGB images come back as they are.
#include "isolatedpointsfilter.h"
#include "frame/registration.h"
#include "iisolatedpointsremovalparams.h"
#include "removeisolatedpointsimpl.h"
#include "common/checkedregion.h"
#include "common/runbyname.h"

namespace Image {

// Drops isolated black pixels by giving a row fetcher, built on the image and a region, to the
// image services. Transform appends its converter first, so an image that is not bitonal still
// adds a step although it comes back as the same object. Parameters are required only for bitonal
// images, as their check follows that return.
void CIsolatedPointsFilter::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("isolatedpointsfilter", 26);
    }
    AppendConverter(converters, this, image, params);
    if (image->GetColority() != C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("isolatedpointsfilter", 37);
    }
    const IIsolatedPointsRemovalParams* removalParams = CheckCast<IIsolatedPointsRemovalParams>(params);
    // A null region in the parameters stands for the whole image, so the fetcher gets a region in
    // either case.
    const LObj::CPtr<IRegion> region =
        CheckedRegionOrWholeImage(image, removalParams->GetRegion().Ptr(), "isolatedpointsfilter", 44);
    const LObj::CPtr<CRemoveIsolatedPointsImpl> fetcher = new CRemoveIsolatedPointsImpl(image, region.Ptr());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CIsolatedPointsFilter)
