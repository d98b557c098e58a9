// The cut transformer, registered as "Image.CutTransformer".
#include "cuttransformer.h"
#include "cutimage.h"
#include "cutimagerle.h"
#include "frame/registration.h"
#include "icutparams.h"
#include "common/runbyname.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

void CCutTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("cuttransformer", 28);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("cuttransformer", 30);
    }
    const ICutParams* cutParams = CheckCast<ICutParams>(params);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CRect whole(0, 0, info->GetWidth(), info->GetHeight());
    const LObj::CPtr<IRegion> region = GetRegionOrWholeImage(cutParams->GetRegion().Ptr(), whole);
    if (!whole.IncludesRect(region->GetBoundingRect())) {
        LObj::GenerateInternalError("cuttransformer", 36);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const CColor fill = cutParams->GetFillColor();
    switch (image->GetColority()) {
    case C_BW: {
        const LObj::CPtr<CCutImageRLE> fetcher = new CCutImageRLE(image, region.Ptr(), fill.IsLight == 0);
        result = services->CreateBWImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_Gray: {
        CGrayColor value;
        value.Value = fill.InkDensity;
        const LObj::CPtr<CCutGrayImage> fetcher = new CCutGrayImage(image, region.Ptr(), value);
        result = services->CreateGrayImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    case C_RGB: {
        CRGBColor value;
        value.Blue = fill.Blue;
        value.Green = fill.Green;
        value.Red = fill.Red;
        const LObj::CPtr<CCutRGBImage> fetcher = new CCutRGBImage(image, region.Ptr(), value);
        result = services->CreateRGBImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
        break;
    }
    default:
        LObj::GenerateInternalError("cuttransformer", 68);
    }
    AppendConverter(converters, this, image, params);
}

LObj::CPtr<ICoordinatesConverter> CCutTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("cuttransformer", 82);
    }
    const ICutParams* cutParams = CheckCast<ICutParams>(params);
    const LObj::CPtr<ICoordinatesConvertersCreator> creator =
        CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    const LObj::CPtr<IRegion> region = cutParams->GetRegion();
    if (region == nullptr) {
        return creator->CreateIdentity(sourceSize);
    }
    const LObj::CRect rect = region->GetBoundingRect();
    return creator->CreateCrop(sourceSize, CSize(rect.Width(), rect.Height()), LObj::CPoint(rect.left, rect.top));
}

bool CCutTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("cuttransformer", 99);
    }
    const ICutParams* cutParams = CheckCast<ICutParams>(params);
    const LObj::CPtr<IRegion> region = cutParams->GetRegion();
    if (region == nullptr) {
        resultSize = sourceSize;
    } else {
        const LObj::CRect rect = region->GetBoundingRect();
        resultSize = CSize(rect.Width(), rect.Height());
    }
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CCutTransformer)
