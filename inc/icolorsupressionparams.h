// Parameters of colour suppression ("Image.ColorSupressionParams"): the hue to suppress (0 red, about 85 green,
// about 170 blue) and the chroma that separates neutral pixels from coloured ones (1..254).
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IColorSupressionParams : public virtual LObj::IObject {
public:
    virtual uint8_t GetHue() const = 0;
    virtual void SetHue(uint8_t hue) = 0;
    virtual int GetChromaThreshold() const = 0;
    // Stored unchecked; outside 1..254 the transformer refuses it.
    virtual void SetChromaThreshold(int threshold) = 0;
};

} // namespace Image
