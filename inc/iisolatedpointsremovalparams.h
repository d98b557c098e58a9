// Parameters of the isolated-point filter ("Image.IsolatedPointsRemovalParams"): the region to clean,
// none for the whole image.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IIsolatedPointsRemovalParams : public virtual LObj::IObject {
public:
    // A new reference to the held region, or null.
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    // Holds the given region object itself, not a copy; null allowed.
    virtual void SetRegion(const IRegion* region) = 0;
};

} // namespace Image
