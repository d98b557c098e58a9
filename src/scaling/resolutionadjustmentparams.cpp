// Parameters of the resolution adjustment, registered as "Image.ResolutionAdjustmentParams".
#include "resolutionadjustmentparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CResolutionAdjustmentParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // Nothing is tested: the image core gives the values their meaning.
    SerializeRaw(archive, mode);
    SerializeRaw(archive, horizontalResolution);
    SerializeRaw(archive, verticalResolution);
    SerializeRaw(archive, paperSize.Width);
    SerializeRaw(archive, paperSize.Height);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CResolutionAdjustmentParams)
