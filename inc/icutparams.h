// Parameters of cutting: the region to keep (null = the whole image) and the colour outside it.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API ICutParams : public virtual LObj::IObject {
public:
    // A new reference to the held region, or null.
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    // Holds the given region object itself, not a copy; null allowed.
    virtual void SetRegion(const IRegion* region) = 0;
    virtual CColor GetFillColor() const = 0;
    // Stored as given, field by field.
    virtual void SetFillColor(const CColor& colour) = 0;
};

} // namespace Image
