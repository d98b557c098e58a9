// Parameters of the Canny edge detector ("Image.CannyEdgeDetectionParams"): the hysteresis thresholds.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API ICannyEdgeDetectionParams : public virtual LObj::IObject {
public:
    // Both stored unchecked; the detector requires 0 < low < high.
    virtual unsigned char GetLowThreshold() const = 0;
    virtual void SetLowThreshold(unsigned char threshold) = 0;
    virtual unsigned char GetHighThreshold() const = 0;
    virtual void SetHighThreshold(unsigned char threshold) = 0;
};

} // namespace Image
