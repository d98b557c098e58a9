// Parameters of the additive Gaussian noise: sigma 0 and mean 0 when new.
#pragma once
#include "iadditivegaussnoiseparams.h"

namespace Image {

class CAdditiveGaussNoiseParams : public IAdditiveGaussNoiseParams {
public:
    double GetSigma() const override { return sigma; }
    void SetSigma(double value) override { sigma = value; }
    double GetMean() const override { return mean; }
    void SetMean(double value) override { mean = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double sigma = 0.0;
    double mean = 0.0;
};

} // namespace Image
