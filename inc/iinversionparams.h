// Parameters of the inversion ("Image.InversionParams"): the region to invert, none for the whole image.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IInversionParams : public virtual LObj::IObject {
public:
    // A new reference to the held region, or null.
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    // Holds the given region object itself, not a copy; null allowed.
    virtual void SetRegion(const IRegion* region) = 0;
};

} // namespace Image
