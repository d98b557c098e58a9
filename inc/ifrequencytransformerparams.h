// Parameters of the frequency transformer ("Image.FrequencyTransformerParams"): the mode and, per pyramid
// level, a threshold and a gain; and the creator of its presets ("Image.FrequencyParamsCreator").
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IFrequencyTransformerParams : public virtual LObj::IObject {
public:
    // 0 fixed gains, 1 gains from each level's histogram; stored unchecked.
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetLevelCount() const = 0;
    // Keeps the first entries; added levels take threshold 0 and gain 1.0. From 0 to 64.
    virtual void SetLevelCount(int count) = 0;
    // Levels 0 ... count - 1.
    virtual int GetLevelThreshold(int level) const = 0;
    virtual void SetLevelThreshold(int threshold, int level) = 0;
    virtual double GetLevelGain(int level) const = 0;
    virtual void SetLevelGain(double gain, int level) = 0;
};

class TESSEL_API IFrequencyParamsCreator : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IFrequencyTransformerParams> CreateForImageSize(const CSize& size) = 0;
    // length from 5.
    virtual LObj::CPtr<IFrequencyTransformerParams> CreateForLength(int length) = 0;
};

} // namespace Image
