// The mirror transformer, registered as "Image.MirrorTransformer": a lazy image over the fetcher of the
// colority and direction.
#include "mirrortransformer.h"
#include "frame/registration.h"
#include "imirrorparams.h"
#include "mirrorimagehorizontally.h"
#include "mirrorimagehorizontallyrle.h"
#include "mirrorimagevertically.h"
#include "mirrorimageverticallyrle.h"
#include "common/lazyimage.h"
#include "common/runbyname.h"

namespace Image {

namespace {

// The image mirrored in the direction; another direction is an internal error at the colority's line.
template <class THorizontal, class TVertical>
LObj::CPtr<IImage> MirrorImage(const IImage* image, int direction, int otherLine)
{
    // The horizontal fetcher must be the first template argument, because direction 0 takes that
    // one. The new fetcher goes straight to LazyImage.
    if (direction == 0) {
        return LazyImage(new THorizontal(image));
    }
    if (direction == 1) {
        return LazyImage(new TVertical(image));
    }
    // The line number comes from the caller, so one template can still report a separate place for
    // each colority.
    LObj::GenerateInternalError("mirrortransformer", otherLine);
    return nullptr;
}

} // namespace

// The arguments are checked first, then the converter is added to the chain, and last the colority
// selects the pair of fetchers. The result is assigned only in the three colority cases.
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
    const int direction = CheckCast<IMirrorParams>(params)->GetDirection();
    AppendConverter(converters, this, image, params);
    // The template pair and the error line belong together: a C_Gray image with direction 2 is
    // reported at 65, a C_BW one at 80. A colority outside the three cases is reported at 85.
    switch (image->GetColority()) {
    case C_BW:
        result = MirrorImage<CMirrorImageHorizontallyRLE, CMirrorImageVerticallyRLE>(image, direction, 80);
        break;
    case C_Gray:
        result = MirrorImage<CMirrorGrayImageHorizontally, CMirrorGrayImageVertically>(image, direction, 65);
        break;
    case C_RGB:
        result = MirrorImage<CMirrorRGBImageHorizontally, CMirrorRGBImageVertically>(image, direction, 50);
        break;
    default:
        LObj::GenerateInternalError("mirrortransformer", 85);
    }
}

// Needs only the size and the parameters, so the mapping of points can be had without an image.
LObj::CPtr<ICoordinatesConverter> CMirrorTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("mirrortransformer", 94);
        return nullptr;
    }
    const int direction = CheckCast<IMirrorParams>(params)->GetDirection();
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    // The direction becomes a flag: 0 passes true and 1 passes false.
    return creator->CreateMirror(sourceSize, direction == 0);
}

bool CMirrorTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    return DefaultGetResultSize(sourceSize, params, resultSize);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMirrorTransformer)
