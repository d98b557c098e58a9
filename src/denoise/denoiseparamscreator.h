// Filter parameters made for an image: its noise measured into the profile, then the preset selectors set.
#pragma once
#include "idenoisemeasure.h"

namespace Image {

class CDenoiseParamsCreator : public IDenoiseParamsCreator {
public:
    LObj::CPtr<IDenoiseFilterParams> CreateParams(const IImage* image, int strength, int mode, int flag) override;
    LObj::CPtr<IDenoiseFilterParams> CreateParamsWithDefaultStrength(const IImage* image, int mode, int flag) override;
};

} // namespace Image
