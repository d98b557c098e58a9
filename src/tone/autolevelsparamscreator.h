// The auto-levels creator, registered as "Image.AutoLevelsParamsCreator": input levels from the brightness
// histogram, clipping a small share on the long tail's side and a large one on the other when the histogram is
// skewed, the same small share on both sides otherwise.
#pragma once
#include "iautolevelsparams.h"

namespace Image {

class CAutoLevelsParamsCreator : public IAutoLevelsParamsCreator {
public:
    LObj::CPtr<ILevelsAdjustmentParams> CreateLevelsParams(const IImage* image) override;
    LObj::CPtr<ILevelsAdjustmentParams> CreateStrongLevelsParams(const IImage* image) override;
    LObj::CPtr<ILevelsAdjustmentParams> CreateIdentityLevelsParams() override;
    LObj::CPtr<ILevelsAdjustmentParams> CalculateLevelsParams(const IImage* image, const LObj::IObject* params) override;

private:
    LObj::CPtr<ILevelsAdjustmentParams> WithPreset(const IImage* image, double main, double tail, double balanced,
        double threshold);
};

} // namespace Image
