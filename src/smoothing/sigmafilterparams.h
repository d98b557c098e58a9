// Parameters of the sigma filter: radius 25, factor 4.
#pragma once
#include "isigmafilterparams.h"

namespace Image {

// Holds the two settings of a filter run. A refused value leaves the old one in place, and
// Serialize handles the radius before the factor.
class CSigmaFilterParams : public ISigmaFilterParams {
public:
    int GetRadius() const override { return radius; }
    void SetRadius(int value) override;
    double GetSigmaFactor() const override { return sigmaFactor; }
    void SetSigmaFactor(double value) override;
    void Serialize(LObj::CArchive& archive) override;

private:
    int radius = 25;
    double sigmaFactor = 4.0;
};

} // namespace Image
