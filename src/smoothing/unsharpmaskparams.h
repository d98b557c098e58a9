// Parameters of the unsharp mask: sigma 3, amount 2, threshold 0.
#pragma once
#include "iunsharpmaskparams.h"

namespace Image {

// Holds the three sharpening values. The setters take sigma in 0.1..100, amount in 0..10 and
// threshold in 0..255; a refused value leaves the earlier one in place.
class CUnsharpMaskParams : public IUnsharpMaskParams {
public:
    double GetSigma() const override { return sigma; }
    void SetSigma(double value) override;
    double GetAmount() const override { return amount; }
    void SetAmount(double value) override;
    int GetThreshold() const override { return threshold; }
    void SetThreshold(int value) override;
    void Serialize(LObj::CArchive& archive) override;

private:
    double sigma = 3.0;
    double amount = 2.0;
    int threshold = 0;
};

} // namespace Image
