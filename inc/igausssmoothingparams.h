// Parameters of the Gaussian smoothing ("Image.GaussSmoothingParams"): sigma in pixels.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IGaussSmoothingParams : public virtual LObj::IObject {
public:
    virtual double GetSigma() const = 0;
    // Stored unchecked.
    virtual void SetSigma(double sigma) = 0;
};

} // namespace Image
