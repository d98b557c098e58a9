// Parameters of the local contrast ("Image.LocalContrastParams"): six integers, stored unchecked.
#pragma once
#include "tesselapi.h"

namespace Image {

// An image preprocessor's parameter object can hold one of these by pointer and share it, so a
// later set call here also shows through that holder.
class TESSEL_API ILocalContrastParams : public virtual LObj::IObject {
public:
    virtual int GetMaxRadius() const = 0;
    virtual void SetMaxRadius(int radius) = 0;
    virtual int GetTargetRange() const = 0;
    virtual void SetTargetRange(int range) = 0;
    virtual int GetMeanWeight() const = 0;
    virtual void SetMeanWeight(int weight) = 0;
    virtual int GetTargetBrightness() const = 0;
    virtual void SetTargetBrightness(int brightness) = 0;
    virtual int GetRangeThreshold() const = 0;
    virtual void SetRangeThreshold(int threshold) = 0;
    // Keep new virtuals after this pair: inserting one higher up shifts the table slots that
    // already built callers use.
    virtual int GetNoiseFactor() const = 0;
    virtual void SetNoiseFactor(int factor) = 0;
};

} // namespace Image
