// Parameters of the Gabor filtering ("Image.GaborFilteringParams"): wavelength, angle, sigma, aspect ratio.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IGaborFilteringParams : public virtual LObj::IObject {
public:
    // All stored unchecked; the engine requires wavelength >= 0.001 and aspect ratio > 0.
    virtual double GetWavelength() const = 0;
    virtual void SetWavelength(double wavelength) = 0;
    virtual double GetAngle() const = 0;
    virtual void SetAngle(double angle) = 0;
    virtual double GetSigma() const = 0;
    virtual void SetSigma(double sigma) = 0;
    virtual double GetAspectRatio() const = 0;
    virtual void SetAspectRatio(double aspectRatio) = 0;
};

} // namespace Image
