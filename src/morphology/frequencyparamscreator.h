// The frequency transformer's presets: for an image size, and for a length (a side of the image).
#pragma once
#include "ifrequencytransformerparams.h"

namespace Image {

class CFrequencyParamsCreator : public IFrequencyParamsCreator {
public:
    LObj::CPtr<IFrequencyTransformerParams> CreateForImageSize(const CSize& size) override;
    LObj::CPtr<IFrequencyTransformerParams> CreateForLength(int length) override;
};

} // namespace Image
