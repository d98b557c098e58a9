// Parameters of the Gabor filtering: wavelength 1, angle 0, sigma 0 and aspect ratio 1 when new.
#pragma once
#include "igaborfilteringparams.h"

namespace Image {

// The fields are declared in their stored order, which the interface and the archive do not follow.
class CGaborFilteringParams : public IGaborFilteringParams {
public:
    double GetWavelength() const override { return wavelength; }
    void SetWavelength(double value) override { wavelength = value; }
    double GetAngle() const override { return angle; }
    void SetAngle(double value) override { angle = value; }
    double GetSigma() const override { return sigma; }
    void SetSigma(double value) override { sigma = value; }
    double GetAspectRatio() const override { return aspectRatio; }
    void SetAspectRatio(double value) override { aspectRatio = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double sigma = 0.0;
    double angle = 0.0;
    double wavelength = 1.0;
    // A round envelope: 0 would make every filter of new parameters fail.
    double aspectRatio = 1.0;
};

} // namespace Image
