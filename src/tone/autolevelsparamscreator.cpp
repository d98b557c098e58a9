// The auto-levels creator. The skew is the cube root of the third central moment's magnitude, in gray levels.
#include "autolevelsparamscreator.h"
#include <cmath>
#include "frame/registration.h"
#include "histogramcuts.h"
#include "toolset/objectmodel.h"

namespace Image {

// Turns a brightness histogram into input levels. The two presets pack their four numbers into a
// parameters object and go through CalculateLevelsParams, the same routine that takes tuning
// values from outside, so there is one calculation to maintain. That routine measures how lopsided
// the histogram is, picks a clip percentage for each end and lets the cut search find the levels.
LObj::CPtr<ILevelsAdjustmentParams> CAutoLevelsParamsCreator::WithPreset(const IImage* image, double main, double tail,
    double balanced, double threshold)
{
    const auto params = CreateObject<IAutoLevelsTransformerParams>(L"Image.AutoLevelsTransformerParamsClass");
    params->SetSkewedMainClipPercent(main);
    params->SetSkewedTailClipPercent(tail);
    params->SetBalancedClipPercent(balanced);
    params->SetSkewThreshold(threshold);
    return CalculateLevelsParams(image, params.Ptr());
}

LObj::CPtr<ILevelsAdjustmentParams> CAutoLevelsParamsCreator::CreateLevelsParams(const IImage* image)
{
    // The order is main, tail, balanced, threshold: three percentages, then a skew in gray levels.
    return WithPreset(image, 12.0, 1.1, 0.1, 75.0);
}

LObj::CPtr<ILevelsAdjustmentParams> CAutoLevelsParamsCreator::CreateStrongLevelsParams(const IImage* image)
{
    return WithPreset(image, 19.0, 1.1, 0.75, 45.0);
}

LObj::CPtr<ILevelsAdjustmentParams> CAutoLevelsParamsCreator::CreateIdentityLevelsParams()
{
    const auto levels = CreateObject<ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    levels->SetInputBlackLevel(0);
    levels->SetInputWhiteLevel(255);
    levels->SetOutputBlackLevel(0);
    levels->SetOutputWhiteLevel(255);
    return levels;
}

LObj::CPtr<ILevelsAdjustmentParams> CAutoLevelsParamsCreator::CalculateLevelsParams(const IImage* image,
    const LObj::IObject* params)
{
    const auto levels = CreateObject<ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    const int colority = CheckedPointer(image)->GetColority();
    // Other colorities get the levels object as it was created, before params is looked at.
    if (colority != C_Gray && colority != C_RGB) {
        return levels;
    }
    const IAutoLevelsTransformerParams* typed = CheckCast<IAutoLevelsTransformerParams>(params);
    const double threshold = typed->GetSkewThreshold(), main = typed->GetSkewedMainClipPercent();
    const double tail = typed->GetSkewedTailClipPercent(), balanced = typed->GetBalancedClipPercent();
    int32_t h[256];
    CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices")->CalculateHistogram(image, 3, h);
    double n = 0, s = 0;
    for (int i = 0; i < 256; ++i) {
        n += h[i];
        s += static_cast<double>(i) * h[i];
    }
    const double mean = s / n;
    double moment = 0;
    for (int i = 0; i < 256; ++i) {
        moment += ((mean - i) * (mean - i) * h[i] / n) * (mean - i);
    }
    // The magnitude is needed because pow of a negative base with a fractional exponent is not a
    // number; the sign is still read from moment below.
    const double skew = std::pow(std::fabs(moment), 0.3333333333333333);
    double lowPercent = balanced, highPercent = balanced;
    // Not a number (no pixels, or a threshold that is not one) counts as balanced.
    if (skew > threshold) {
        // A positive moment means the long tail is on the dark side. With 10 pixels at 0 and 90 at
        // 200 the mean is 180, the moment 576000 and the skew about 83, so a threshold of 75 clips
        // the tail share at the dark end and the main share at the bright end.
        lowPercent = moment > 0 ? tail : main;
        highPercent = moment > 0 ? main : tail;
    }
    int low, kHigh;
    FindHistogramCuts(h, 255, ClipThreshold(n, lowPercent), ClipThreshold(n, highPercent), low, kHigh);
    levels->SetInputBlackLevel(low);
    // The upper cut is a distance from 255, so 0 leaves white where it is.
    levels->SetInputWhiteLevel(255 - kHigh);
    levels->SetOutputBlackLevel(0);
    levels->SetOutputWhiteLevel(255);
    return levels;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoLevelsParamsCreator)
