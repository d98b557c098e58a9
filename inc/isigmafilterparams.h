// Parameters of the sigma filter ("Image.SigmaFilterParams"): the window radius (1..50) and the factor (1..6)
// that turns the measured noise into the filter's threshold.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API ISigmaFilterParams : public virtual LObj::IObject {
public:
    virtual int GetRadius() const = 0;
    virtual void SetRadius(int radius) = 0;
    virtual double GetSigmaFactor() const = 0;
    virtual void SetSigmaFactor(double factor) = 0;
};

} // namespace Image
