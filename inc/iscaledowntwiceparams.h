// Parameters of the halving of bitonal images ("Image.ScaleDownTwiceParams"): how many of the four pixels of
// a 2 x 2 block must be black for the result pixel to be black.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IScaleDownTwiceParams : public virtual LObj::IObject {
public:
    virtual int GetMinBlackCount() const = 0;
    // Stored unchecked; a count outside 1..4 is refused when a bitonal image is halved.
    virtual void SetMinBlackCount(int count) = 0;
};

} // namespace Image
