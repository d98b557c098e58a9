// The preprocessing chain of an image class ("Image.Private.RQSPreprocessor"): class 0 keeps the image, class 1
// smooths, sharpens and binarizes it.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IRQSPreprocessor : public virtual LObj::IObject {
public:
    // Another class than 0 or 1 is an internal error, the result left empty.
    virtual void Preprocess(LObj::CPtr<IImage>& result, const IImage* image, int imageClass) = 0;
};

} // namespace Image
