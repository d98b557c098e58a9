// The chain of an image class, registered as "Image.Private.RQSPreprocessor": class 0 gives the image itself,
// class 1 its gray form smoothed (Gauss 0.9), sharpened (unsharp mask 3.5, 1.0, 0) and binarized by the image
// core's main binarizer with its default parameters. No state.
#pragma once
#include "irqspreprocessor.h"

namespace Image {

class CRQSPreprocessor : public IRQSPreprocessor {
public:
    void Preprocess(LObj::CPtr<IImage>& result, const IImage* image, int imageClass) override;
};

} // namespace Image
