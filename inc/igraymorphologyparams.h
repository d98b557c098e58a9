// Parameters of the gray morphology ("Image.GrayMorphologyParams"): the operation, the radius of the square
// (or one-line) window and its direction.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// D dilation, E erosion, S the source; differences are stored as 255 minus the difference.
// Of a fixed type, so that a stored value outside the operations is held as it is until it is checked.
enum TGrayMorphologyOperation : int32_t {
    GMO_Dilation = 1,         // D, the window's maximum
    GMO_Erosion = 2,          // E, the window's minimum
    GMO_Closing = 3,          // minimum of the maxima
    GMO_Opening = 4,          // maximum of the minima
    GMO_Gradient = 5,         // 255 - (D - E)
    GMO_ExternalGradient = 6, // 255 - (D - S)
    GMO_InternalGradient = 7, // 255 - (S - E)
    GMO_BlackTopHat = 8,      // 255 - (closing - S)
    GMO_WhiteTopHat = 9       // 255 - (S - opening)
};

class TESSEL_API IGrayMorphologyParams : public virtual LObj::IObject {
public:
    // The setters store their value unchecked.
    virtual TGrayMorphologyOperation GetOperation() const = 0;
    virtual void SetOperation(TGrayMorphologyOperation operation) = 0;
    virtual int GetRadius() const = 0;
    virtual void SetRadius(int radius) = 0;
    // 0 rows and columns, 1 rows only, 2 columns only.
    virtual int GetDirection() const = 0;
    virtual void SetDirection(int direction) = 0;
};

} // namespace Image
