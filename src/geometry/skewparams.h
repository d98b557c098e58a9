// Parameters of the skew: horizontal, slope 0.
#pragma once
#include "iskewparams.h"

namespace Image {

// Carries the direction and slope from caller to transformer; the setters store any value
// unchecked, and the skew transformer reads every direction other than 0 as vertical.
class CSkewParams : public ISkewParams {
public:
    int GetDirection() const override { return direction; }
    void SetDirection(int value) override { direction = value; }
    LObj::rational GetSlope() const override { return slope; }
    void SetSlope(const LObj::rational& value) override { slope = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int direction = 0;
    LObj::rational slope = LObj::rational(0.0, 1e-6);
};

} // namespace Image
