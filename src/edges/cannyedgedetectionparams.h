// Parameters of the Canny edge detector: low threshold 30 and high threshold 60 when new.
#pragma once
#include <cstdint>
#include "icannyedgedetectionparams.h"

namespace Image {

class CCannyEdgeDetectionParams : public ICannyEdgeDetectionParams {
public:
    unsigned char GetLowThreshold() const override { return lowThreshold; }
    void SetLowThreshold(unsigned char value) override { lowThreshold = value; }
    unsigned char GetHighThreshold() const override { return highThreshold; }
    void SetHighThreshold(unsigned char value) override { highThreshold = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    uint8_t lowThreshold = 30;
    uint8_t highThreshold = 60;
};

} // namespace Image
