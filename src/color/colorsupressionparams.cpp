// Parameters of colour suppression, registered as "Image.ColorSupressionParams".
#include "colorsupressionparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CColorSupressionParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, hue);
    SerializeRaw(archive, chromaThreshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorSupressionParams)
