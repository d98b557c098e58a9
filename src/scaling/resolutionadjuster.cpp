// The resolution adjuster. The caller's converter chain reaches only the 2x road; the stretch road runs
// without one, and the adjuster cannot make one, so the chain then holds nothing of it.
#include "resolutionadjuster.h"
#include "frame/registration.h"
#include "iresolutionadjustmentparams.h"

namespace Image {

void CResolutionAdjuster::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("resolutionadjuster", 24);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("resolutionadjuster", 25);
        return;
    }
    const IResolutionAdjustmentParams* typed = CheckCast<IResolutionAdjustmentParams>(params);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    CAdjustedSize target;
    services->CalculateAdjustedSize(info.Ptr(), typed->GetMode(), typed->GetHorizontalResolution(),
        typed->GetVerticalResolution(), typed->GetPaperSize(), target);
    const int64_t width = info->GetWidth(), height = info->GetHeight();
    LObj::CPtr<IImage> resampled;
    if (target.Width == 2 * width && target.Height == 2 * height && image->GetColority() != C_BW) {
        resampled = ApplyTransformer(image, L"Image.StretchTwiceTransformer", nullptr, converters);
    } else {
        resampled = ApplyStretchToSize(image, CSize(target.Width, target.Height), target.StretchResolution,
            target.StretchResolution, 0, nullptr);
    }
    const int resolution = GetResolution(resampled->GetImageInfo().Ptr());
    if (resolution == target.ResultResolution) {
        result = resampled;
        return;
    }
    result = CreateImageInfoEditor()->SetImageResolution(resampled.Ptr(), target.ResultResolution);
}

LObj::CPtr<ICoordinatesConverter> CResolutionAdjuster::CreateCoordinatesConverter(const CSize& /*sourceSize*/,
    const LObj::IObject* /*params*/)
{
    LObj::GenerateInternalError("resolutionadjuster", 65);
    return nullptr;
}

bool CResolutionAdjuster::GetResultSize(const CSize& /*sourceSize*/, const LObj::IObject* /*params*/,
    CSize& /*resultSize*/)
{
    // The size is known only once the image core has been asked, in Transform.
    return false;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CResolutionAdjuster)
