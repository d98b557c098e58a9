// Parameters of the morphological edge noise ("Image.MorphologicalEdgeNoiseParams"): the weights of the row, column
// and diagonal passes, the chances that a run end moves in or out, how far it moves, and the threshold of the
// diagonal passes' return to bitonal.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// Derives from IObject directly: its table begins with IObject's two operations.
class TESSEL_API IMorphologicalEdgeNoiseParams : public LObj::IObject {
public:
    // The double setters report an internal error for a negative value.
    virtual double GetHorizontalWeight() const = 0;
    virtual void SetHorizontalWeight(double weight) = 0;
    virtual double GetVerticalWeight() const = 0;
    virtual void SetVerticalWeight(double weight) = 0;
    // Both diagonal passes together; each uses half of it.
    virtual double GetDiagonalWeight() const = 0;
    virtual void SetDiagonalWeight(double weight) = 0;
    virtual double GetShrinkProbability() const = 0;
    virtual void SetShrinkProbability(double probability) = 0;
    virtual double GetGrowProbability() const = 0;
    virtual void SetGrowProbability(double probability) = 0;
    // Run ends move by noise size - 1 pixels; 2 ... 32768, another value is an internal error.
    virtual uint16_t GetNoiseSize() const = 0;
    virtual void SetNoiseSize(uint16_t size) = 0;
    // Gray at or above it turns black again after a diagonal pass; unchecked.
    virtual uint8_t GetBinarizationThreshold() const = 0;
    virtual void SetBinarizationThreshold(uint8_t threshold) = 0;
};

} // namespace Image
