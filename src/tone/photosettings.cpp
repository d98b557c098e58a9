// The photo tone steps' settings: setting type 1, registry view 0, default true; a stored text without a bool
// reads as the default.
#include "photosettings.h"

namespace Image {

CPhotoSettings::CPhotoSettings() :
    Section(L"Image"),
    UseShadowsHighlights(Section, L"UseShadowsHighlightsPreprocessingOnPhotoImages", 1, 0, true),
    UseLocalContrast(Section, L"UseLocalContrastPreprocessingOnPhotoImages", 1, 0, true)
{
}

} // namespace Image
