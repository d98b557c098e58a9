// The multiscale local contrast creator, registered as "Image.MultiscaleLocalContrastParamsCreator": a new
// parameter object from a strength, a compression and a neutral level of 1 to 5; levels (3, 3, 3) give the
// defaults.
#pragma once
#include "imultiscalelocalcontrastparams.h"

namespace Image {

class CMultiscaleLocalContrastParamsCreator : public IMultiscaleLocalContrastParamsCreator {
public:
    LObj::CPtr<IMultiscaleLocalContrastParams> CreateParams(int strengthLevel, int compressionLevel,
        int neutralLevel) override;
};

} // namespace Image
