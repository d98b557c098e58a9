// Parameters of the colority conversions: the threshold of the conversion to bitonal and the flag
// that makes the conversion to gray give brightness instead of ink density.
#pragma once
#include "icolorityconversionparams.h"

namespace Image {

class CColorityConversionParams : public IColorityConversionParams {
public:
    bool GetInvertedGray() const override { return invertedGray; }
    void SetInvertedGray(bool value) override { invertedGray = value; }
    uint8_t GetThreshold() const override { return threshold; }
    void SetThreshold(uint8_t value) override { threshold = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    uint8_t threshold = 127;
    bool invertedGray = false;
};

} // namespace Image
