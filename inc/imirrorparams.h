// Parameters of the mirroring ("Image.MirrorParams"): 0 left to right, 1 top to bottom.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IMirrorParams : public virtual LObj::IObject {
public:
    virtual int GetDirection() const = 0;
    // Stored unchecked; other values are refused when used or stored.
    virtual void SetDirection(int direction) = 0;
};

} // namespace Image
