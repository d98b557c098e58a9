// Parameters of the fast median ("Image.FastMedianTransformerParams"): the radius r of the (2r + 1)² window.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IFastMedianTransformerParams : public virtual LObj::IObject {
public:
    // 0 until set: a transform needs a radius first.
    virtual int GetRadius() const = 0;
    // Above 0.
    virtual void SetRadius(int radius) = 0;
};

} // namespace Image
