// Brightness and contrast settings, registered as "Image.BrightnessContrastCorrectionParams".
#include "brightnesscontrastcorrectionparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Passes the five settings through the archive under version 0. The order of the calls is the
// archive layout, so moving a field would break agreement with data already stored.
void CBrightnessContrastCorrectionParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, brightness);
    SerializeRaw(archive, contrast);
    SerializeRaw(archive, exposure);
    SerializeRaw(archive, highlights);
    SerializeRaw(archive, shadows);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBrightnessContrastCorrectionParams)
