// The denoise noise measurement: its parameters ("Image.DenoiseMeasureParams"), the measuring object
// ("Image.DenoiseMeasureModule") and the creator of filled filter parameters ("Image.DenoiseParamsCreator").
#pragma once
#include "idenoisefilterparams.h"

namespace Image {

class TESSEL_API IDenoiseMeasureParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0; // 0 or 1; sets the classification level of the mode (3 or 5)
    virtual int GetClassificationLevel() const = 0;
    virtual void SetClassificationLevel(int level) = 0;
};

// Measure statuses.
enum TDenoiseMeasureStatus { DMS_Measured = 0, DMS_NotMeasurable = 1, DMS_InvalidInput = 2 };

class TESSEL_API IDenoiseMeasureModule : public virtual LObj::IObject {
public:
    virtual void SetImage(const IImage* image) = 0; // RGB: split into Y, Cb, Cr; gray or bitonal: nothing
    virtual void SetPlaneY(const IImage* plane) = 0;
    virtual void SetPlaneCb(const IImage* plane) = 0;
    virtual void SetPlaneCr(const IImage* plane) = 0;
    virtual int Measure(const IDenoiseMeasureParams* params, LObj::CPtr<IDenoiseFilterParams>& result) = 0;
};

class TESSEL_API IDenoiseParamsCreator : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IDenoiseFilterParams> CreateParams(const IImage* image, int strength, int mode, int flag) = 0;
    virtual LObj::CPtr<IDenoiseFilterParams> CreateParamsWithDefaultStrength(const IImage* image, int mode,
        int flag) = 0;
};

} // namespace Image
