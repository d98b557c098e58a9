// Auto levels: its four tuning values ("Image.AutoLevelsTransformerParamsClass": the clips of a skewed histogram's
// main and tail sides, the balanced clip, and the skew threshold, stored unchecked) and the creator of levels
// parameters for an image ("Image.AutoLevelsParamsCreator", two presets).
#pragma once
#include "ilevelsadjustmentparams.h"

namespace Image {

class TESSEL_API IAutoLevelsTransformerParams : public virtual LObj::IObject {
public:
    virtual double GetSkewedMainClipPercent() const = 0;
    virtual void SetSkewedMainClipPercent(double percent) = 0;
    virtual double GetSkewedTailClipPercent() const = 0;
    virtual void SetSkewedTailClipPercent(double percent) = 0;
    virtual double GetBalancedClipPercent() const = 0;
    virtual void SetBalancedClipPercent(double percent) = 0;
    virtual double GetSkewThreshold() const = 0;
    virtual void SetSkewThreshold(double threshold) = 0;
};

class TESSEL_API IAutoLevelsParamsCreator : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<ILevelsAdjustmentParams> CreateLevelsParams(const IImage* image) = 0;
    virtual LObj::CPtr<ILevelsAdjustmentParams> CreateStrongLevelsParams(const IImage* image) = 0;
    virtual LObj::CPtr<ILevelsAdjustmentParams> CreateIdentityLevelsParams() = 0;
    virtual LObj::CPtr<ILevelsAdjustmentParams> CalculateLevelsParams(const IImage* image, const LObj::IObject* params) = 0;
};

} // namespace Image
