// The unsharp mask transformer. Its parameters are checked for every colority, bitonal included.
#include "unsharpmaskfilter.h"
#include "common/lazyimage.h"
#include "frame/registration.h"
#include "unsharpmaskfetcher.h"

namespace Image {

// Sends an image to the sharpening fetcher that fits its colority and returns that fetcher wrapped
// in a lazy image built on the source's own image info. The converter is appended before the
// colority is looked at, so a bitonal image that passes through unchanged is still recorded on the
// chain.
void CUnsharpMaskFilter::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("unsharpmaskfilter", 33);
        return;
    }
    AppendConverter(converters, this, image, params);
    const IUnsharpMaskParams* typed = CheckCast<IUnsharpMaskParams>(params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    switch (image->GetColority()) {
    case C_BW:
        // The caller gets the source itself, not a copy; the cast is there because result points
        // to a non-const image.
        result = const_cast<IImage*>(image);
        return;
    case C_Gray:
        result = CreateLazyImage(services.Ptr(), info.Ptr(), LObj::CPtr<CUnsharpMaskGrayFetcher>(new CUnsharpMaskGrayFetcher(image, typed)).Ptr());
        return;
    case C_RGB:
        result = CreateLazyImage(services.Ptr(), info.Ptr(), LObj::CPtr<CUnsharpMaskRGBFetcher>(new CUnsharpMaskRGBFetcher(image, typed)).Ptr());
        return;
    default:
        LObj::GenerateInternalError("unsharpmaskfilter", 60);
        return;
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CUnsharpMaskFilter)
