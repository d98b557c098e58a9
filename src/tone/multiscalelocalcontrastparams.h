// Parameters of multiscale local contrast: detail gain 35, tone amount 110 and width 50, level range threshold 55
// and mean weight 128, smoothing sigmas 0.5 and 35, level compression 40, start level 4, neutral chroma 35,
// colour balance on; stored unchecked.
#pragma once
#include <cstdint>
#include "imultiscalelocalcontrastparams.h"

namespace Image {

// Holds the tuning values of multiscale local contrast as plain fields behind getters and setters,
// with Serialize carrying them through an archive. The transformer reads them through the
// interface while it runs, and range checks are left to the code that uses the values.
class CMultiscaleLocalContrastParams : public IMultiscaleLocalContrastParams {
public:
    int GetDetailGain() const override { return detailGain; }
    void SetDetailGain(int value) override { detailGain = value; }
    int GetToneAmount() const override { return toneAmount; }
    void SetToneAmount(int value) override { toneAmount = value; }
    int GetToneWidth() const override { return toneWidth; }
    void SetToneWidth(int value) override { toneWidth = value; }
    int GetLevelRangeThreshold() const override { return levelRangeThreshold; }
    void SetLevelRangeThreshold(int value) override { levelRangeThreshold = value; }
    int GetLevelMeanWeight() const override { return levelMeanWeight; }
    void SetLevelMeanWeight(int value) override { levelMeanWeight = value; }
    double GetPreSmoothingSigma() const override { return preSmoothingSigma; }
    void SetPreSmoothingSigma(double value) override { preSmoothingSigma = value; }
    int GetStartLevel() const override { return startLevel; }
    void SetStartLevel(int value) override { startLevel = value; }
    double GetLevelSmoothingSigma() const override { return levelSmoothingSigma; }
    void SetLevelSmoothingSigma(double value) override { levelSmoothingSigma = value; }
    int GetLevelCompression() const override { return levelCompression; }
    void SetLevelCompression(int value) override { levelCompression = value; }
    int GetNeutralChroma() const override { return neutralChroma; }
    void SetNeutralChroma(int value) override { neutralChroma = value; }
    bool GetColorBalance() const override { return colorBalance; }
    void SetColorBalance(bool value) override { colorBalance = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    // Declaration order is the archive order.
    int32_t detailGain = 35;
    // Multiplies the table weights before the product with the pixel is shifted right by 16.
    int32_t toneAmount = 110;
    // One width serves both the shadows and the highlights table.
    int32_t toneWidth = 50;
    int32_t levelRangeThreshold = 55;
    int32_t levelMeanWeight = 128;
    // At 0 or less the gray image is copied instead of smoothed.
    double preSmoothingSigma = 0.5;
    // At 0 or less the level image is used as the pyramid built it.
    double levelSmoothingSigma = 35.0;
    // The transformer accepts -307 to 257; the setter stores other values too, and they fail when
    // the transform runs.
    int32_t levelCompression = 40;
    int32_t startLevel = 4;
    // With 35, pixels of chroma up to 17 turn neutral and colour has its full weight from 35 on.
    int32_t neutralChroma = 35;
    bool colorBalance = true;
};

} // namespace Image
