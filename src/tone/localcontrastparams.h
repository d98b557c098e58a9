// Parameters of the local contrast: window radius bound 85, target range 255, mean weight 76 (in 1/256), target
// brightness 127, range threshold 90, noise factor 100; stored unchecked.
#pragma once
#include <cstdint>
#include "ilocalcontrastparams.h"

namespace Image {

// Holds the settings of the local contrast in plain fields. The transformer reads the radius and
// bounds it by the image size; CorrectLocalContrastGray reads the others to build its gain and
// mean tables.
class CLocalContrastParams : public ILocalContrastParams {
public:
    int GetMaxRadius() const override { return maxRadius; }
    void SetMaxRadius(int value) override { maxRadius = value; }
    int GetTargetRange() const override { return targetRange; }
    void SetTargetRange(int value) override { targetRange = value; }
    int GetMeanWeight() const override { return meanWeight; }
    void SetMeanWeight(int value) override { meanWeight = value; }
    int GetTargetBrightness() const override { return targetBrightness; }
    void SetTargetBrightness(int value) override { targetBrightness = value; }
    int GetRangeThreshold() const override { return rangeThreshold; }
    void SetRangeThreshold(int value) override { rangeThreshold = value; }
    int GetNoiseFactor() const override { return noiseFactor; }
    void SetNoiseFactor(int value) override { noiseFactor = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    // An upper bound only: an image whose smaller side is 100 uses 49.
    int32_t maxRadius = 85;
    int32_t targetRange = 255;
    // 76 of 256 parts come from targetBrightness, the other 180 from the local mean.
    int32_t meanWeight = 76;
    int32_t targetBrightness = 127;
    int32_t rangeThreshold = 90;
    // Counts tenths of the noise sigma: with sigma 2, 100 raises the threshold from 90 to 110.
    int32_t noiseFactor = 100;
};

} // namespace Image
