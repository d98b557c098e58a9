// Parameters of the levels adjustment ("Image.LevelsAdjustmentParams"): input black and white points,
// a midtone, an output range and the RGB channels remapped. Setters store any value; the ranges are
// checked when a levels fetcher is built from the object.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// The channels of an RGB image that are remapped; gray images ignore it.
enum TLevelsChannel : int32_t {
    LC_Red = 0,   // third byte of each pixel
    LC_Green = 1, // second byte
    LC_Blue = 2,  // first byte
    LC_All = 3    // all three through the same table
};

class TESSEL_API ILevelsAdjustmentParams : public virtual LObj::IObject {
public:
    virtual int GetInputBlackLevel() const = 0;
    virtual void SetInputBlackLevel(int level) = 0;
    virtual double GetMidtone() const = 0;
    virtual void SetMidtone(double midtone) = 0;
    virtual int GetInputWhiteLevel() const = 0;
    virtual void SetInputWhiteLevel(int level) = 0;
    virtual int GetOutputBlackLevel() const = 0;
    virtual void SetOutputBlackLevel(int level) = 0;
    virtual int GetOutputWhiteLevel() const = 0;
    virtual void SetOutputWhiteLevel(int level) = 0;
    virtual TLevelsChannel GetChannel() const = 0;
    virtual void SetChannel(TLevelsChannel channel) = 0;
};

} // namespace Image
