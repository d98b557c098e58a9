// Parameters of the unsharp mask ("Image.UnsharpMaskParams"): the blur's sigma (0.1..100), the amount (0..10)
// and the threshold (0..255); a setter refuses a value outside its range, loading stores what it reads.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IUnsharpMaskParams : public virtual LObj::IObject {
public:
    virtual double GetSigma() const = 0;
    virtual void SetSigma(double sigma) = 0;
    virtual double GetAmount() const = 0;
    virtual void SetAmount(double amount) = 0;
    virtual int GetThreshold() const = 0;
    virtual void SetThreshold(int threshold) = 0;
};

} // namespace Image
