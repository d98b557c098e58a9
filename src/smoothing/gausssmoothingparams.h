// Parameters of the Gaussian smoothing: sigma in pixels, stored unchecked (0.0 when new).
#pragma once
#include "igausssmoothingparams.h"

namespace Image {

class CGaussSmoothingParams : public IGaussSmoothingParams {
public:
    double GetSigma() const override { return sigma; }
    void SetSigma(double value) override { sigma = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double sigma = 0.0;
};

} // namespace Image
