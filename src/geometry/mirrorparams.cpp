// Parameters of the mirroring, registered as "Image.MirrorParams".
#include "mirrorparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CMirrorParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // A direction other than 0 or 1 (negative ones included) is refused both ways.
    SerializeEnumValue(archive, direction, 1, "mirrorparams", 34);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMirrorParams)
