// Parameters of painting ("Image.PaintingParams"): the paint regions, each a region of the image with a colour,
// painted in list order (a later region over an earlier one). None after creation.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IPaintingParams : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IPaintRegions> GetPaintRegions() const = 0;
    virtual void SetPaintRegions(IPaintRegions* regions) = 0;
};

} // namespace Image
