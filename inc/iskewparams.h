// Parameters of the skew ("Image.SkewParams"): the direction (0 shears lines along x, any other value columns
// along y) and the slope, an exact rational. Stored unchecked.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API ISkewParams : public virtual LObj::IObject {
public:
    virtual int GetDirection() const = 0;
    virtual void SetDirection(int direction) = 0;
    virtual LObj::rational GetSlope() const = 0;
    virtual void SetSlope(const LObj::rational& slope) = 0;
};

} // namespace Image
