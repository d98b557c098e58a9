// Parameters of the pixel upscaler ("Image.PixelUpscalerParams"): one of 14 modes, 0..13. Mode 0 keeps the
// image; 1 and 5 enlarge gray images 2x and 3x edge-directed; the others make bitonal images 2x to 4x.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IPixelUpscalerParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    // Stored unchecked; a mode past 13 is refused when used.
    virtual void SetMode(int mode) = 0;
};

} // namespace Image
