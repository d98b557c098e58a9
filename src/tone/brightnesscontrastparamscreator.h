// The brightness and contrast creator, registered as "Image.BrightnessContrastParamsCreator": settings from the
// auto-levels creator's input levels (two presets), or neutral settings.
#pragma once
#include "ibrightnesscontrastcorrectionparams.h"

namespace Image {

class CBrightnessContrastParamsCreator : public IBrightnessContrastParamsCreator {
public:
    LObj::CPtr<IBrightnessContrastCorrectionParams> CreateParams(const IImage* image) override;
    LObj::CPtr<IBrightnessContrastCorrectionParams> CreateStrongParams(const IImage* image) override;
    LObj::CPtr<IBrightnessContrastCorrectionParams> CreateIdentityParams() override;

    // Brightness from the middle of the input levels, contrast from the angle of their slope.
    static void ConvertLevelsToBrightnessContrast(LObj::CPtr<IBrightnessContrastCorrectionParams>& result,
        const ILevelsAdjustmentParams* levels);
};

} // namespace Image
