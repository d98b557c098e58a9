// Parameters of the averaging ("Image.AveragingParams"): the region to smooth (null = the whole image) and
// the side of the square window.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IAveragingParams : public virtual LObj::IObject {
public:
    // A new reference to the held region, or null.
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    // Holds the given region object itself; null clears it.
    virtual void SetRegion(const IRegion* region) = 0;
    virtual int GetWindowSize() const = 0;
    // Odd and at least 3.
    virtual void SetWindowSize(int size) = 0;
};

} // namespace Image
