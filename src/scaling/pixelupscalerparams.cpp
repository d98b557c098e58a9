// Parameters of the pixel upscaler, registered as "Image.PixelUpscalerParams".
#include "pixelupscalerparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

int GetUpscaleFactor(int mode)
{
    if (mode == 0) {
        return 1;
    }
    if (mode >= 1 && mode <= 4) {
        return 2;
    }
    if (mode >= 5 && mode <= 8) {
        return 3;
    }
    if (mode >= 9 && mode <= 13) {
        return 4;
    }
    // Negative modes and those above 13 end here; the 1 is what the caller gets should the error
    // call return.
    LObj::GenerateInternalError("image.pixelupscalerparams", 90);
    return 1;
}

void CPixelUpscalerParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // 13 is the last mode for which GetUpscaleFactor has a factor, so a new mode has to be added
    // in both places.
    SerializeEnumValue(archive, mode, 13, "pixelupscalerparams", 36);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPixelUpscalerParams)
