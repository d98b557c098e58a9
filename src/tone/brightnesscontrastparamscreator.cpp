// The brightness and contrast creator.
#include "brightnesscontrastparamscreator.h"
#include <algorithm>
#include <cmath>
#include "frame/registration.h"
#include "iautolevelsparams.h"
#include "toolset/objectmodel.h"

namespace Image {

// Translates auto-levels into brightness and contrast settings. CreateParams and
// CreateStrongParams differ in the preset they ask the levels creator for, and both pass its
// answer through this conversion. Only the input levels are used; exposure, highlights and shadows
// are set to neutral.
void CBrightnessContrastParamsCreator::ConvertLevelsToBrightnessContrast(
    LObj::CPtr<IBrightnessContrastCorrectionParams>& result, const ILevelsAdjustmentParams* levels)
{
    const int b = CheckedPointer(levels)->GetInputBlackLevel(), w = levels->GetInputWhiteLevel();
    // Levels 0 and 255 give 50 - 50 = 0, no change. Levels 20 and 200 give 50 - 43 = 7: a middle
    // below the centre asks for a brighter image.
    const int brightness = std::min(std::max(50 - (b + w) * 100 / 510, -100), 100);
    // Equal levels divide by zero: the angle is 90 degrees and the contrast 100. The clamp comes before the
    // conversion, so no angle leaves the int range.
    const double angle = std::atan(255.0 / static_cast<double>(w - b)) * 180.0 * 1.2732395447351628 - 180.0;
    // Levels 0 and 255 have slope 1, which comes out as 0. Levels 20 and 200 have slope 1.42,
    // about 54.8 degrees, and give 39 after truncation. White below black makes the angle negative
    // and ends at -100.
    const int contrast = static_cast<int>(std::min(std::max(angle, -100.0), 100.0));
    result = CreateObject<IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
    result->SetBrightness(brightness);
    result->SetContrast(contrast);
    result->SetShadows(0);
    result->SetExposure(0);
    result->SetHighlights(0);
}

LObj::CPtr<IBrightnessContrastCorrectionParams> CBrightnessContrastParamsCreator::CreateParams(const IImage* image)
{
    const auto creator = CreateObject<IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    LObj::CPtr<IBrightnessContrastCorrectionParams> result;
    // The temporary levels pointer lives until the end of this statement, long enough for the
    // conversion to read it.
    ConvertLevelsToBrightnessContrast(result, creator->CreateLevelsParams(image).Ptr());
    return result;
}

LObj::CPtr<IBrightnessContrastCorrectionParams> CBrightnessContrastParamsCreator::CreateStrongParams(const IImage* image)
{
    const auto creator = CreateObject<IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    LObj::CPtr<IBrightnessContrastCorrectionParams> result;
    ConvertLevelsToBrightnessContrast(result, creator->CreateStrongLevelsParams(image).Ptr());
    return result;
}

LObj::CPtr<IBrightnessContrastCorrectionParams> CBrightnessContrastParamsCreator::CreateIdentityParams()
{
    // All five are set outright, so neutral does not depend on the defaults of the class.
    const auto result = CreateObject<IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
    result->SetBrightness(0);
    result->SetContrast(0);
    result->SetShadows(0);
    result->SetExposure(0);
    result->SetHighlights(0);
    return result;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBrightnessContrastParamsCreator)
