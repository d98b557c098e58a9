// Parameters of the resolution adjustment ("Image.ResolutionAdjustmentParams"): the mode, the requested
// resolutions and the paper size in millimetres, handed to the image core unchanged.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IResolutionAdjustmentParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetHorizontalResolution() const = 0;
    virtual void SetHorizontalResolution(int resolution) = 0;
    virtual int GetVerticalResolution() const = 0;
    virtual void SetVerticalResolution(int resolution) = 0;
    virtual CSize GetPaperSize() const = 0;
    virtual void SetPaperSize(const CSize& size) = 0;
};

} // namespace Image
