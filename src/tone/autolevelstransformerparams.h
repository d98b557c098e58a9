// The tuning values of auto levels: all four 0.1.
#pragma once
#include "iautolevelsparams.h"

namespace Image {

// Carries four tuning values, unchecked, to the auto-levels calculation. A skew above the
// threshold brings in the main and tail clips, one for each end of the histogram; otherwise the
// balanced clip serves both ends. While the three clips are equal, as at the start, the threshold
// changes nothing.
class CAutoLevelsTransformerParams : public IAutoLevelsTransformerParams {
public:
    double GetSkewedMainClipPercent() const override { return skewedMainClip; }
    void SetSkewedMainClipPercent(double value) override { skewedMainClip = value; }
    double GetSkewedTailClipPercent() const override { return skewedTailClip; }
    void SetSkewedTailClipPercent(double value) override { skewedTailClip = value; }
    double GetBalancedClipPercent() const override { return balancedClip; }
    void SetBalancedClipPercent(double value) override { balancedClip = value; }
    double GetSkewThreshold() const override { return skewThreshold; }
    void SetSkewThreshold(double value) override { skewThreshold = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double skewedMainClip = 0.1;
    double skewedTailClip = 0.1;
    double balancedClip = 0.1;
    // In gray levels, unlike the three percentages above.
    double skewThreshold = 0.1;
};

} // namespace Image
