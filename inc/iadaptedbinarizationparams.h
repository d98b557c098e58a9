// Parameters of the adapted binarizer ("Image.AdaptedBinarizationParams"): the sample region whose mean ink
// sets the threshold, and the target region whose blocks take it (empty: the whole image).
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IAdaptedBinarizationParams : public virtual LObj::IObject {
public:
    // The held region, no new reference; null only after loading an archive that stored none.
    virtual IRegion* GetSampleRegion() const = 0;
    // Held, not copied; null is an internal error.
    virtual void SetSampleRegion(IRegion* region) = 0;
    virtual IRegion* GetTargetRegion() const = 0;
    virtual void SetTargetRegion(IRegion* region) = 0;
};

} // namespace Image
