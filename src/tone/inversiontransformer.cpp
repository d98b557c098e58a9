// The inversion transformer, registered as "Image.InversionTransformer".
#include "inversiontransformer.h"
#include "fastinversionfetcher.h"
#include "frame/registration.h"
#include "iinversionparams.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"
#include "toolset/invert.h"
#include "toolset/invertrle.h"

namespace Image {

namespace {

// Gray and RGB: the whole-row fetcher without a region, the region fetcher with one.
template <class TFetcher, class TFast, class TRegion>
LObj::CPtr<TFetcher> MakeFetcher(const IImage* image, const IRegion* paramRegion, const LObj::CRect& whole, int outsideLine)
{
    if (paramRegion == nullptr) {
        return LObj::CPtr<TFetcher>(new TFast(image));
    }
    const LObj::CPtr<IRegion> region = GetRegionOrWholeImage(paramRegion, whole);
    if (!whole.IncludesRect(region->GetBoundingRect())) {
        LObj::GenerateInternalError("inversiontransformer", outsideLine);
        return nullptr;
    }
    return LObj::CPtr<TFetcher>(new TRegion(image, region.Ptr()));
}

} // namespace

void CInversionTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("inversiontransformer", 25);
        return;
    }
    const IInversionParams* inversionParams = CheckCast<IInversionParams>(params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CRect whole(0, 0, info->GetWidth(), info->GetHeight());
    const LObj::CPtr<IRegion> paramRegion = inversionParams->GetRegion();
    switch (image->GetColority()) {
    case C_RGB: {
        const auto fetcher =
            MakeFetcher<IRGBImageFetcher, CFastRGBInversionFetcher, CInvertRGB>(image, paramRegion.Ptr(), whole, 42);
        result = services->CreateRGBImage(info.Ptr(), fetcher.Ptr());
        break;
    }
    case C_Gray: {
        const auto fetcher =
            MakeFetcher<IGrayImageFetcher, CFastGrayInversionFetcher, CInvertGray>(image, paramRegion.Ptr(), whole, 59);
        result = services->CreateGrayImage(info.Ptr(), fetcher.Ptr());
        break;
    }
    case C_BW: {
        // Without a region the whole image is inverted, as a rectangle over it.
        const LObj::CPtr<IRegion> region = GetRegionOrWholeImage(paramRegion.Ptr(), whole);
        if (!whole.IncludesRect(region->GetBoundingRect())) {
            LObj::GenerateInternalError("inversiontransformer", 70);
            return;
        }
        const LObj::CPtr<CInvertRLE> fetcher = new CInvertRLE(image, region.Ptr());
        result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    default:
        LObj::GenerateInternalError("inversiontransformer", 78);
        return;
    }
    AppendConverter(converters, this, image, params);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CInversionTransformer)
