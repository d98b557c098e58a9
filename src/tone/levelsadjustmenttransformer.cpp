// The levels adjustment transformer, registered as "Image.LevelsAdjustmentTransformer", and its run-by-name helper.
#include "levelsadjustmenttransformer.h"
#include "frame/registration.h"
#include "levelsadjuster.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"

namespace Image {

void CLevelsAdjustmentTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("levelsadjustmenttransformer", 16);
    }
    AppendConverter(converters, this, image, params);
    // A missing object or another interface is the framework's failed-cast report.
    const ILevelsAdjustmentParams* levels = dynamic_cast<const ILevelsAdjustmentParams*>(params);
    if (levels == nullptr) {
        LObj::ReportFailedCast();
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    switch (image->GetColority()) {
    case C_BW:
        result = const_cast<IImage*>(image);
        break;
    case C_Gray: {
        const LObj::CPtr<CGrayLevelsAdjuster> fetcher = new CGrayLevelsAdjuster(image, levels);
        result = services->CreateGrayImage(image->GetImageInfo().Ptr(), fetcher.Ptr());
        break;
    }
    case C_RGB: {
        const LObj::CPtr<CRGBLevelsAdjuster> fetcher = new CRGBLevelsAdjuster(image, levels);
        result = services->CreateRGBImage(image->GetImageInfo().Ptr(), fetcher.Ptr());
        break;
    }
    default:
        LObj::GenerateInternalError("levelsadjustmenttransformer", 39);
    }
}

void ApplyLevelsAdjustment(LObj::CPtr<IImage>& result, const IImage* image, const ILevelsAdjustmentParams* params)
{
    const LObj::IObject* object = params;
    ApplyTransformer(result, image, L"Image.LevelsAdjustmentTransformer", object, nullptr);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CLevelsAdjustmentTransformer)
