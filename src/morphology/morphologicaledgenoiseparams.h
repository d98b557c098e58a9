// Parameters of the morphological edge noise: every weight and chance 0, noise size 2, threshold 127 when new.
#pragma once
#include "imorphologicaledgenoiseparams.h"

namespace Image {

class CMorphologicalEdgeNoiseParams : public IMorphologicalEdgeNoiseParams {
public:
    // Version 0: the five doubles as 8 raw bytes each, the noise size - 1 as 2, the threshold as 1; loaded unchecked.
    void Serialize(LObj::CArchive& archive) override;
    double GetHorizontalWeight() const override { return horizontalWeight; }
    void SetHorizontalWeight(double value) override { horizontalWeight = Checked(value); }
    double GetVerticalWeight() const override { return verticalWeight; }
    void SetVerticalWeight(double value) override { verticalWeight = Checked(value); }
    double GetDiagonalWeight() const override { return diagonalWeight; }
    void SetDiagonalWeight(double value) override { diagonalWeight = Checked(value); }
    double GetShrinkProbability() const override { return shrinkProbability; }
    void SetShrinkProbability(double value) override { shrinkProbability = Checked(value); }
    double GetGrowProbability() const override { return growProbability; }
    void SetGrowProbability(double value) override { growProbability = Checked(value); }
    uint16_t GetNoiseSize() const override { return static_cast<uint16_t>(step + 1); }
    void SetNoiseSize(uint16_t value) override;
    uint8_t GetBinarizationThreshold() const override { return threshold; }
    void SetBinarizationThreshold(uint8_t value) override { threshold = value; }

private:
    // A negative value is an internal error.
    static double Checked(double value);

    double horizontalWeight = 0;
    double verticalWeight = 0;
    double diagonalWeight = 0;
    double shrinkProbability = 0;
    double growProbability = 0;
    // The noise size - 1.
    uint16_t step = 1;
    uint8_t threshold = 127;
};

} // namespace Image
