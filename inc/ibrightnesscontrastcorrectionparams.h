// Brightness and contrast ("Image.BrightnessContrastCorrectionParams"): five tone settings from -100 to 100,
// 0 meaning no change, stored unchecked and checked when a fetcher is built; and the creator of settings
// for an image from auto levels ("Image.BrightnessContrastParamsCreator").
#pragma once
#include "tesselapi.h"

namespace Image {

class ILevelsAdjustmentParams;

class TESSEL_API IBrightnessContrastCorrectionParams : public virtual LObj::IObject {
public:
    virtual int GetBrightness() const = 0;
    virtual void SetBrightness(int value) = 0;
    virtual int GetContrast() const = 0;
    virtual void SetContrast(int value) = 0;
    virtual int GetExposure() const = 0;
    virtual void SetExposure(int value) = 0;
    virtual int GetHighlights() const = 0;
    virtual void SetHighlights(int value) = 0;
    virtual int GetShadows() const = 0;
    virtual void SetShadows(int value) = 0;
};

class TESSEL_API IBrightnessContrastParamsCreator : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IBrightnessContrastCorrectionParams> CreateParams(const IImage* image) = 0;
    virtual LObj::CPtr<IBrightnessContrastCorrectionParams> CreateStrongParams(const IImage* image) = 0;
    virtual LObj::CPtr<IBrightnessContrastCorrectionParams> CreateIdentityParams() = 0;
};

} // namespace Image
