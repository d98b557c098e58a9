// Parameters of the multiscale local contrast ("Image.MultiscaleLocalContrastParams"), stored unchecked, and their
// creator from three strength levels ("Image.MultiscaleLocalContrastParamsCreator"). The slot order below differs
// from the archive order of the class.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IMultiscaleLocalContrastParams : public virtual LObj::IObject {
public:
    virtual int GetDetailGain() const = 0;
    virtual void SetDetailGain(int gain) = 0;
    virtual int GetToneAmount() const = 0;
    virtual void SetToneAmount(int amount) = 0;
    virtual int GetToneWidth() const = 0;
    virtual void SetToneWidth(int width) = 0;
    virtual int GetLevelRangeThreshold() const = 0;
    virtual void SetLevelRangeThreshold(int threshold) = 0;
    virtual int GetLevelMeanWeight() const = 0;
    virtual void SetLevelMeanWeight(int weight) = 0;
    virtual double GetPreSmoothingSigma() const = 0;
    virtual void SetPreSmoothingSigma(double sigma) = 0;
    virtual int GetStartLevel() const = 0;
    virtual void SetStartLevel(int level) = 0;
    virtual double GetLevelSmoothingSigma() const = 0;
    virtual void SetLevelSmoothingSigma(double sigma) = 0;
    virtual int GetLevelCompression() const = 0;
    virtual void SetLevelCompression(int compression) = 0;
    virtual int GetNeutralChroma() const = 0;
    virtual void SetNeutralChroma(int chroma) = 0;
    virtual bool GetColorBalance() const = 0;
    virtual void SetColorBalance(bool balance) = 0;
};

class TESSEL_API IMultiscaleLocalContrastParamsCreator : public virtual LObj::IObject {
public:
    // Levels 1 to 5: detail gain, tone amount and width from strength, level compression from compression,
    // neutral chroma from neutral; the other fields at their defaults.
    virtual LObj::CPtr<IMultiscaleLocalContrastParams> CreateParams(int strengthLevel, int compressionLevel,
        int neutralLevel) = 0;
};

} // namespace Image
