// Parameters of auto contrast ("Image.AutoContrastParams"): the percentage of the histogram clipped at each end
// (below 50 when used) and the strength, the percentage of the full stretch applied. Stored unchecked.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IAutoContrastParams : public virtual LObj::IObject {
public:
    virtual double GetClipPercent() const = 0;
    virtual void SetClipPercent(double percent) = 0;
    virtual int GetStrength() const = 0;
    virtual void SetStrength(int strength) = 0;
};

} // namespace Image
