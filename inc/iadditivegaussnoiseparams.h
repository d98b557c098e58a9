// Parameters of the additive Gaussian noise ("Image.IAdditiveGaussNoiseParams"): deviation and mean in levels.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IAdditiveGaussNoiseParams : public virtual LObj::IObject {
public:
    // Both stored unchecked.
    virtual double GetSigma() const = 0;
    virtual void SetSigma(double sigma) = 0;
    virtual double GetMean() const = 0;
    virtual void SetMean(double mean) = 0;
};

} // namespace Image
