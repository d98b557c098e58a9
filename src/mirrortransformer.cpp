// The mirror transformer, registered as "Image.MirrorTransformer": a lazy image over the fetcher of the
// colority and direction.
#include "mirrortransformer.h"
#include "frame/registration.h"
#include "imirrorparams.h"
#include "mirrorimagehorizontally.h"
#include "mirrorimagehorizontallyrle.h"
#include "mirrorimagevertically.h"
#include "mirrorimageverticallyrle.h"
#include "runbyname.h"

namespace Image {

namespace {

// The lazy image over a new fetcher of class TFetcher, made by the image services' maker for its colority.
template <class TFetcher, class TMake>
LObj::CPtr<IImage> MirrorImage(const IImage* image, IImageServices* services, TMake make)
{
    // The fetcher is built first because it supplies the info of the result as well as its rows.
    // The maker is a pointer to member, which lets one template serve the bitonal, gray and RGB
    // image services.
    const LObj::CPtr<TFetcher> fetcher = new TFetcher(image);
    return (services->*make)(fetcher->GetResultImageInfo(), fetcher.Ptr());
}

} // namespace

// Picks a fetcher class by two keys, the colority and then the direction, and hands it to
// MirrorImage with the matching maker. Fetcher and maker must agree on the pixel type, so a new
// colority needs both.
void CMirrorTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("mirrortransformer", 25);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("mirrortransformer", 26);
        return;
    }
    // Read once, after the null check that this dereference relies on. Direction 0 selects the
    // horizontal mirror and 1 the vertical one.
    const int direction = CheckCast<IMirrorParams>(params)->GetDirection();
    AppendConverter(converters, this, image, params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // A plain pointer for the calls below; the smart pointer above keeps the services alive until
    // the method ends.
    IImageServices* maker = services.Ptr();
    switch (image->GetColority()) {
    case C_BW:
        // Bitonal images have their own run-length fetchers, while gray and RGB ones use the pixel
        // fetchers.
        if (direction == 0) {
            result = MirrorImage<CMirrorImageHorizontallyRLE>(image, maker, &IImageServices::CreateBWImage);
        } else if (direction == 1) {
            result = MirrorImage<CMirrorImageVerticallyRLE>(image, maker, &IImageServices::CreateBWImage);
        } else {
            // An unknown direction is reported and the result is not assigned; the gray and RGB
            // cases do the same with their own error numbers.
            LObj::GenerateInternalError("mirrortransformer", 80);
        }
        break;
    case C_Gray:
        if (direction == 0) {
            result = MirrorImage<CMirrorGrayImageHorizontally>(image, maker, &IImageServices::CreateGrayImage);
        } else if (direction == 1) {
            result = MirrorImage<CMirrorGrayImageVertically>(image, maker, &IImageServices::CreateGrayImage);
        } else {
            LObj::GenerateInternalError("mirrortransformer", 65);
        }
        break;
    case C_RGB:
        if (direction == 0) {
            result = MirrorImage<CMirrorRGBImageHorizontally>(image, maker, &IImageServices::CreateRGBImage);
        } else if (direction == 1) {
            result = MirrorImage<CMirrorRGBImageVertically>(image, maker, &IImageServices::CreateRGBImage);
        } else {
            LObj::GenerateInternalError("mirrortransformer", 50);
        }
        break;
    default:
        LObj::GenerateInternalError("mirrortransformer", 85);
    }
}

// Needs only the source size and the direction, no pixels, so coordinates can be mapped without an
// image. Null parameters give an error and a null converter.
LObj::CPtr<ICoordinatesConverter> CMirrorTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("mirrortransformer", 94);
        return nullptr;
    }
    const int direction = CheckCast<IMirrorParams>(params)->GetDirection();
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    // The direction is reduced to a flag, true for the horizontal mirror.
    return creator->CreateMirror(sourceSize, direction == 0);
}

// A mirror moves pixels within the same frame, so the shared default answers for the size.
bool CMirrorTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    return DefaultGetResultSize(sourceSize, params, resultSize);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMirrorTransformer)
