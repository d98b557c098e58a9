// Parameters of the denoise filter ("Image.DenoiseFilterParams"): strength, mode and preset flag pick a preset
// row that fills six per-level arrays (levels 0..3); the noise profile steers the thresholds.
#pragma once
#include "idenoiseprofile.h"

namespace Image {

class TESSEL_API IDenoiseFilterParams : public virtual LObj::IObject {
public:
    virtual int GetLevelCount() const = 0;
    virtual int GetStrength() const = 0;
    virtual void SetStrength(int strength) = 0; // each of the three selectors re-applies the preset
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetPresetFlag() const = 0;
    virtual void SetPresetFlag(int flag) = 0;
    virtual LObj::CPtr<IDenoiseProfile> GetProfile() const = 0; // the object's own profile
    virtual void SetProfile(const IDenoiseProfile* profile) = 0; // copied into the own profile
    virtual double GetLumaThresholdFactor(int level) const = 0;
    virtual void SetLumaThresholdFactor(int level, double value) = 0;
    virtual double GetChromaThresholdFactor(int level) const = 0;
    virtual void SetChromaThresholdFactor(int level, double value) = 0;
    virtual double GetLumaStructureThreshold(int level) const = 0;
    virtual void SetLumaStructureThreshold(int level, double value) = 0;
    virtual double GetChromaStructureThreshold(int level) const = 0;
    virtual void SetChromaStructureThreshold(int level, double value) = 0;
    virtual double GetLumaGradientDivisor(int level) const = 0;
    virtual void SetLumaGradientDivisor(int level, double value) = 0;
    virtual int GetLumaSmoothingPasses(int level) const = 0;
    virtual void SetLumaSmoothingPasses(int level, int value) = 0;
};

} // namespace Image
