// Parameters of colour suppression: red, a chroma threshold of 25.
#pragma once
#include "icolorsupressionparams.h"

namespace Image {

class CColorSupressionParams : public IColorSupressionParams {
public:
    uint8_t GetHue() const override { return hue; }
    void SetHue(uint8_t value) override { hue = value; }
    int GetChromaThreshold() const override { return chromaThreshold; }
    void SetChromaThreshold(int value) override { chromaThreshold = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    uint8_t hue = 0;
    int chromaThreshold = 25;
};

} // namespace Image
