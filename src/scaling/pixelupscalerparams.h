// Parameters of the pixel upscaler: mode 1, the 2x edge-directed enlargement.
#pragma once
#include "ipixelupscalerparams.h"

namespace Image {

// 0 -> 1; 1..4 -> 2; 5..8 -> 3; 9..13 -> 4; another mode is an internal error.
int GetUpscaleFactor(int mode);

class CPixelUpscalerParams : public IPixelUpscalerParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 1;
};

} // namespace Image
