// Parameters of the levels adjustment: the six values in archive order, stored unchecked.
#pragma once
#include "ilevelsadjustmentparams.h"

namespace Image {

// Holds the level settings in plain fields, so an out-of-range value stays until a consumer looks
// at it. CLevelsAdjuster does that in its constructor, before BuildLevelsTable reads the same
// getters.
class CLevelsAdjustmentParams : public ILevelsAdjustmentParams {
public:
    int GetInputBlackLevel() const override { return inputBlack; }
    void SetInputBlackLevel(int level) override { inputBlack = level; }
    double GetMidtone() const override { return midtone; }
    void SetMidtone(double value) override { midtone = value; }
    int GetInputWhiteLevel() const override { return inputWhite; }
    void SetInputWhiteLevel(int level) override { inputWhite = level; }
    int GetOutputBlackLevel() const override { return outputBlack; }
    void SetOutputBlackLevel(int level) override { outputBlack = level; }
    int GetOutputWhiteLevel() const override { return outputWhite; }
    void SetOutputWhiteLevel(int level) override { outputWhite = level; }
    TLevelsChannel GetChannel() const override { return channel; }
    void SetChannel(TLevelsChannel value) override { channel = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int32_t inputBlack = 0;
    // At 0.5 the exponent in BuildLevelsTable is 1, so with the full 0..255 ranges the default
    // curve is a straight line.
    double midtone = 0.5;
    int32_t inputWhite = 255;
    int32_t outputBlack = 0;
    int32_t outputWhite = 255;
    // LC_All maps all three bytes of an RGB pixel; a smaller value selects the single byte at
    // offset 2 - channel.
    TLevelsChannel channel = LC_All;
};

} // namespace Image
