// The five brightness and contrast settings in archive order, stored unchecked.
#pragma once
#include "ibrightnesscontrastcorrectionparams.h"

namespace Image {

// A plain holder of five settings that starts out neutral: at zero each curve adds no change.
// Values are not checked here, so one outside -100..100 is refused later, when the corrector is
// built from them.
class CBrightnessContrastCorrectionParams : public IBrightnessContrastCorrectionParams {
public:
    int GetBrightness() const override { return brightness; }
    void SetBrightness(int value) override { brightness = value; }
    int GetContrast() const override { return contrast; }
    void SetContrast(int value) override { contrast = value; }
    int GetExposure() const override { return exposure; }
    void SetExposure(int value) override { exposure = value; }
    int GetHighlights() const override { return highlights; }
    void SetHighlights(int value) override { highlights = value; }
    int GetShadows() const override { return shadows; }
    void SetShadows(int value) override { shadows = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    // The fixed width keeps these fields at 32 bits whatever the size of int, which matters
    // because Serialize passes them raw.
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t exposure = 0;
    int32_t highlights = 0;
    int32_t shadows = 0;
};

} // namespace Image
