// The inversion transformer, registered as "Image.InversionTransformer".
#include "inversiontransformer.h"
#include "fastinversionfetcher.h"
#include "frame/registration.h"
#include "iinversionparams.h"
#include "common/checkedregion.h"
#include "common/lazyimage.h"
#include "toolset/invert.h"
#include "toolset/invertrle.h"

namespace Image {

namespace {

// Gray and RGB: the whole-row fetcher without a region, the region fetcher with one.
template <class TColor>
LObj::CPtr<IImage> InvertImage(const IImage* image, const IRegion* paramRegion, int outsideLine)
{
    if (paramRegion == nullptr) {
        return LazyImage(new CFastInversionFetcher<TColor>(image));
    }
    const LObj::CPtr<IRegion> region = CheckedRegionOrWholeImage(image, paramRegion, "inversiontransformer", outsideLine);
    return LazyImage(new CInvert<TColor>(image, region.Ptr()));
}

} // namespace

void CInversionTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("inversiontransformer", 25);
        return;
    }
    const LObj::CPtr<IRegion> paramRegion = CheckCast<IInversionParams>(params)->GetRegion();
    switch (image->GetColority()) {
    case C_RGB:
        result = InvertImage<CRGBColor>(image, paramRegion.Ptr(), 42);
        break;
    case C_Gray:
        result = InvertImage<CGrayColor>(image, paramRegion.Ptr(), 59);
        break;
    case C_BW:
        // Without a region the whole image is inverted, as a rectangle over it.
        result = LazyImage(new CInvertRLE(image,
            CheckedRegionOrWholeImage(image, paramRegion.Ptr(), "inversiontransformer", 70).Ptr()));
        break;
    default:
        LObj::GenerateInternalError("inversiontransformer", 78);
        return;
    }
    AppendConverter(converters, this, image, params);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CInversionTransformer)
