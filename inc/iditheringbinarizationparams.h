// Parameters of the dithering binarizer ("Image.DitheringBinarizationParams"): the resolution to resample
// to first (-1 keeps the image's) and the method.
#pragma once
#include "tesselapi.h"

namespace Image {

enum TDitheringMethod { DM_Bayer = 0, DM_ErrorDiffusion = 1 };

class TESSEL_API IDitheringBinarizationParams : public virtual LObj::IObject {
public:
    virtual int GetTargetResolution() const = 0;
    virtual void SetTargetResolution(int resolution) = 0;
    // A TDitheringMethod; stored unchecked, refused when archived or used.
    virtual int GetMethod() const = 0;
    virtual void SetMethod(int method) = 0;
};

} // namespace Image
