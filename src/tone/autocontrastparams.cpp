// Parameters of auto contrast, registered as "Image.AutoContrastParams".
#include "autocontrastparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CAutoContrastParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    SerializeRaw(archive, clipPercent);
    SerializeRaw(archive, strength);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoContrastParams)
