// The two framework settings that switch the photo tone steps off, read afresh on every call (section "Image",
// default true). One instance lives in the module's static part (frame/registry.cpp), at the image preprocessor's
// place among the registrations: the section name first, then the two settings, destroyed in reverse.
#pragma once
#include <loamobj/loamobj.h>

namespace Image {

struct CPhotoSettings {
    CPhotoSettings();

    const LObj::CUnicodeString Section;
    const LObj::CSetup<bool> UseShadowsHighlights;
    const LObj::CSetup<bool> UseLocalContrast;
};

// The instance built at load.
const CPhotoSettings& PhotoSettings();

} // namespace Image
