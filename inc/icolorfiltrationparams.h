// Parameters of colour filtration ("Image.ColorFiltrationParams"): the region filtered (none for the whole image),
// the colour index (0..3, one hue window each; 4, the default, for none chosen) and the mode (2, the default:
// lighten the colour; 0: also whiten it by its neighbourhood; 1: keep only the dark marks on white).
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IColorFiltrationParams : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    virtual void SetRegion(IRegion* region) = 0;
    virtual int GetColorIndex() const = 0;
    // 4 is stored and reported as an internal error; other values are stored as they are.
    virtual void SetColorIndex(int index) = 0;
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
};

} // namespace Image
