// Parameters of the zero-cross edge detector: contrast threshold 0, distance 1, output mode 0 when new.
#pragma once
#include <cstdint>
#include "izerocrossedgedetectorparams.h"

namespace Image {

// Holds the detector's three settings and passes them through Serialize for saving and loading; a
// threshold may be any byte, a distance is accepted only from 1 to 49, and the setter stores an
// output mode as given.
class CZeroCrossEdgeDetectorParams : public IZeroCrossEdgeDetectorParams {
public:
    unsigned char GetContrastThreshold() const override { return contrastThreshold; }
    void SetContrastThreshold(unsigned char value) override { contrastThreshold = value; }
    int GetDistance() const override { return distance; }
    void SetDistance(int value) override;
    int GetOutputMode() const override { return outputMode; }
    void SetOutputMode(int value) override { outputMode = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    uint8_t contrastThreshold = 0;
    int32_t distance = 1;
    int32_t outputMode = 0;
};

} // namespace Image
