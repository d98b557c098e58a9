// The cut transformer, registered as "Image.CutTransformer".
#include "cuttransformer.h"
#include "cutimage.h"
#include "cutimagerle.h"
#include "frame/registration.h"
#include "icutparams.h"
#include "common/checkedregion.h"
#include "common/lazyimage.h"
#include "common/runbyname.h"

namespace Image {

// Cuts an image to a region's bounding rectangle by choosing a fetcher for its colority and
// wrapping it with LazyImage. The fetcher's constructor checks the region against the image, while
// the pixel work sits in its Fetch. The size and converter methods work from the parameters alone,
// without an image, and must agree with the fetcher on the same bounding rectangle.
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
    // A null region is replaced here, because the fetchers' base reports null as an error.
    const LObj::CPtr<IRegion> region =
        CheckedRegionOrWholeImage(image, cutParams->GetRegion().Ptr(), "cuttransformer", 36);
    const CColor fill = cutParams->GetFillColor();
    switch (image->GetColority()) {
    case C_BW:
        // A bitonal result has no shades, so the fill colour is reduced to one flag: any colour
        // with IsLight equal to 0 fills black.
        result = LazyImage(new CCutImageRLE(image, region.Ptr(), fill.IsLight == 0));
        break;
    case C_Gray:
        result = LazyImage(new CCutGrayImage(image, region.Ptr(), CGrayColor{ fill.InkDensity }));
        break;
    case C_RGB:
        // Blue goes first in the pixel's initialiser; another order would swap channels in the
        // fill.
        result = LazyImage(new CCutRGBImage(image, region.Ptr(), CRGBColor{ fill.Blue, fill.Green, fill.Red }));
        break;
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
    // Null means the whole image, so coordinates stay as they are.
    if (region == nullptr) {
        return creator->CreateIdentity(sourceSize);
    }
    const LObj::CRect rect = region->GetBoundingRect();
    // A region bounded by left 10, top 20, right 110, bottom 70 gives a 100 x 50 crop with origin
    // (10, 20).
    return creator->CreateCrop(sourceSize, CSize(rect.Width(), rect.Height()), LObj::CPoint(rect.left, rect.top));
}

bool CCutTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("cuttransformer", 99);
    }
    const ICutParams* cutParams = CheckCast<ICutParams>(params);
    const LObj::CPtr<IRegion> region = cutParams->GetRegion();
    // The same null rule as in CreateCoordinatesConverter; changing one alone would make size and
    // coordinates disagree.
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
