// The auto contrast transformer. Bin 255 is not counted in the total: 255 bins, not 256.
#include "autocontrasttransformer.h"
#include <cmath>
#include "frame/registration.h"
#include "tonetransform.h"
#include "histogramcuts.h"
#include "iautocontrastparams.h"
#include "levelsadjustmenttransformer.h"

namespace Image {

void CAutoContrastTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (!BeginToneTransform(this, result, image, params, converters, "autocontrasttransformer", 31, 32)) {
        return;
    }
    const IAutoContrastParams* typed = CheckCast<IAutoContrastParams>(params);
    const double clip = typed->GetClipPercent();
    const int strength = typed->GetStrength();
    if (strength <= 0) {
        result = const_cast<IImage*>(image);
        return;
    }
    // A clip that is not a number passes the comparison but has no threshold: refused like one of 50 or more.
    if (clip >= 50.0 || std::isnan(clip)) {
        LObj::GenerateInternalError("autocontrasttransformer", 52);
        return;
    }
    ApplyAutoContrast(result, image, clip, strength);
}

void CAutoContrastTransformer::ApplyAutoContrast(LObj::CPtr<IImage>& result, const IImage* image, double clipPercent,
    int strength)
{
    int32_t histogram[256];
    CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices")->CalculateHistogram(image, 3, histogram);
    int64_t count = 0;
    for (int i = 0; i < 255; ++i) {
        count += histogram[i];
    }
    const int64_t threshold = ClipThreshold(static_cast<double>(count), clipPercent);
    int low, kHigh;
    FindHistogramCuts(histogram, 254, threshold, threshold, low, kHigh);
    const LObj::CPtr<ILevelsAdjustmentParams> levels = CreateObject<ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    // 32-bit products, truncating divisions; a strength past 100 can push the levels out of range.
    levels->SetInputBlackLevel(static_cast<int>(int64_t(low) * strength / 100));
    levels->SetInputWhiteLevel(static_cast<int>(255 - int64_t(kHigh) * strength / 100));
    ApplyLevelsAdjustment(result, image, levels.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoContrastTransformer)
