// Parameters of the dithering binarizer: target resolution (-1 keeps the image's) and method (error diffusion).
#pragma once
#include "iditheringbinarizationparams.h"

namespace Image {

class CDitheringBinarizationParams : public IDitheringBinarizationParams {
public:
    int GetTargetResolution() const override { return targetResolution; }
    void SetTargetResolution(int value) override { targetResolution = value; }
    int GetMethod() const override { return method; }
    void SetMethod(int value) override { method = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int targetResolution = -1;
    int method = DM_ErrorDiffusion;
};

} // namespace Image
