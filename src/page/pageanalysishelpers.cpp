// The run-by-name helpers of page analysis.
#include "pageanalysishelpers.h"

namespace Image {

// Gives page analysis one plain call per registered transformer. The wrappers look the transformer
// up by name through ApplyTransformer, pass the parameters as given or null where there are none
// to take, and pass null for the converter chain, so the caller's coordinates are not tracked.
// RotateByMinus90 differs in building its own parameters.
void ApplyFastBinarizer(LObj::CPtr<IImage>& result, const IImage* image)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.FastBinarizer"), nullptr, nullptr);
}

void ApplyGradientMagnitude(LObj::CPtr<IImage>& result, const IImage* image)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.GradientMagnitudeCalculator"), nullptr, nullptr);
}

void ApplyMorphologicalFilter(LObj::CPtr<IImage>& result, const IImage* image,
    const IMorphologicalFilteringParams* params)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.MorphologicalFilter"), params, nullptr);
}

void ApplyGrayMorphology(LObj::CPtr<IImage>& result, const IImage* image, const IGrayMorphologyParams* params)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.GrayMorphologyTransformer"), params, nullptr);
}

void ApplySigmaFilter(LObj::CPtr<IImage>& result, const IImage* image, const ISigmaFilterParams* params)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.SigmaFilter"), params, nullptr);
}

void ApplyFastHough(LObj::CPtr<IImage>& result, const IImage* image)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(L"Image.FastHoughTransformerTransformer"), nullptr, nullptr);
}

// A new parameter object is made on each call, so nothing carries over between calls.
// CheckedPointer tests the created object before the setters use it, and the angle is passed as an
// exact rational, -90.
void RotateByMinus90(LObj::CPtr<IImage>& result, const IImage* image)
{
    const LObj::CPtr<IImageRotationParams> params = CheckedPointer(
        CreateObject<IImageRotationParams>(L"Image.RotationParams").Ptr());
    params->SetReservedOption(0);
    params->SetInterpolationMode(0);
    params->SetBackgroundColor(CColor::White());
    params->SetAngle(LObj::rational(-90));
    ApplyRotationalImageTransformer(result, image, params.Ptr(), nullptr);
}

} // namespace Image
