// Parameters of the double-page split: threshold 127, orientation detected, enhancement 41 / 300 % / 10, second pass
// on, orientation 0 when new.
#pragma once
#include "idoublepagesplitparams.h"

namespace Image {

class CDoublePageSplitParams : public IDoublePageSplitParams {
public:
    // Version 0: threshold, flag, sigma, amount, offset as 4 or 1 raw bytes, the flag, the orientation small.
    void Serialize(LObj::CArchive& archive) override;
    int GetScoreThreshold() const override { return scoreThreshold; }
    void SetScoreThreshold(int value) override { scoreThreshold = value; }
    bool GetDetectOrientation() const override { return detectOrientation; }
    void SetDetectOrientation(bool value) override { detectOrientation = value; }
    int GetEnhancementSigma() const override { return enhancementSigma; }
    void SetEnhancementSigma(int value) override { enhancementSigma = value; }
    int GetEnhancementAmount() const override { return enhancementAmount; }
    void SetEnhancementAmount(int value) override { enhancementAmount = value; }
    int GetEnhancementOffset() const override { return enhancementOffset; }
    void SetEnhancementOffset(int value) override { enhancementOffset = value; }
    bool GetUseSecondPass() const override { return useSecondPass; }
    void SetUseSecondPass(bool value) override { useSecondPass = value; }
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }

private:
    int32_t scoreThreshold = 127;
    bool detectOrientation = true;
    int32_t enhancementSigma = 41;
    int32_t enhancementAmount = 300;
    int32_t enhancementOffset = 10;
    bool useSecondPass = true;
    int32_t orientation = 0;
};

} // namespace Image
