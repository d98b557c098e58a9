// Parameters of the dithering binarizer, registered as "Image.DitheringBinarizationParams".
#include "ditheringbinarizationparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CDitheringBinarizationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, targetResolution);
    // A method the binarizer cannot run, negative ones included, is refused both ways.
    SerializeEnumValue(archive, method, DM_ErrorDiffusion, "ditheringbinarizationparams", 47);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDitheringBinarizationParams)
