// The block-threshold binarizer: a transformer that can also prepare an image and report its block thresholds.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IBinarizationFast : public virtual IImageTransformer {
public:
    // Computes and keeps the block thresholds of a gray or RGB image.
    virtual void Prepare(const IImage* image) = 0;
    // The threshold of the 32x32 block holding pixel (x, y) of the prepared image.
    virtual int GetThreshold(int x, int y) = 0;
};

} // namespace Image
