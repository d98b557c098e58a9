// The tuning values of auto levels, registered as "Image.AutoLevelsTransformerParamsClass".
#include "autolevelstransformerparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CAutoLevelsTransformerParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    SerializeRaw(archive, skewedMainClip);
    SerializeRaw(archive, skewedTailClip);
    SerializeRaw(archive, balancedClip);
    SerializeRaw(archive, skewThreshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoLevelsTransformerParams)
