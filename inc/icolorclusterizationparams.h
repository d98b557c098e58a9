// Parameters of colour clusterization ("Image.ColorClusterizationParams"): one level 0..100 that sets how far
// clusters merge, how large a cluster must be to be repainted and how near its centre a pixel must lie.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IColorClusterizationParams : public virtual LObj::IObject {
public:
    virtual int GetPercent() const = 0;
    // Outside 0..100 is an internal error.
    virtual void SetPercent(int level) = 0;
};

} // namespace Image
