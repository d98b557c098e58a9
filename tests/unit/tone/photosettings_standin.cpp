// The unit program links the module's routines without its static part; this stands in for the photo settings
// that the static part builds at load, under the same name.
#include "tone/photosettings.h"

namespace Image {

const CPhotoSettings& PhotoSettings()
{
    static const CPhotoSettings settings;
    return settings;
}

} // namespace Image
