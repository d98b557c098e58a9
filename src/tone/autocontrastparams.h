// Parameters of auto contrast: clip 0.1 %, strength 100 %.
#pragma once
#include "iautocontrastparams.h"

namespace Image {

// Keeps the clip share and strength just as they are set. The transformer judges them: strength 0
// or less returns the image itself, and a clip of 50 or more is refused.
class CAutoContrastParams : public IAutoContrastParams {
public:
    double GetClipPercent() const override { return clipPercent; }
    void SetClipPercent(double value) override { clipPercent = value; }
    int GetStrength() const override { return strength; }
    void SetStrength(int value) override { strength = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double clipPercent = 0.1;
    int strength = 100;
};

} // namespace Image
