// Parameters of the local contrast, registered as "Image.LocalContrastParams": six raw 32-bit integers after the
// version, loaded unchecked (the layout of the shadows/highlights parameters).
#include "localcontrastparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CLocalContrastParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, maxRadius);
    SerializeRaw(archive, targetRange);
    SerializeRaw(archive, meanWeight);
    SerializeRaw(archive, targetBrightness);
    SerializeRaw(archive, rangeThreshold);
    SerializeRaw(archive, noiseFactor);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CLocalContrastParams)
