// Parameters of the zero-cross edge detector ("Image.ZeroCrossEdgeDetectorParams").
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IZeroCrossEdgeDetectorParams : public virtual LObj::IObject {
public:
    // A crossing is an edge only when its contrast is greater than this; stored unchecked.
    virtual unsigned char GetContrastThreshold() const = 0;
    virtual void SetContrastThreshold(unsigned char threshold) = 0;
    // The distance at which contrast is measured; a value outside 1 .. 49 is an internal error.
    virtual int GetDistance() const = 0;
    virtual void SetDistance(int distance) = 0;
    // 0 and 2: a bitonal edge image; 1: a gray image of the contrasts. Stored unchecked.
    virtual int GetOutputMode() const = 0;
    virtual void SetOutputMode(int mode) = 0;
};

} // namespace Image
