// Parameters of the stroke filter, registered as "Image.RLEStrokesFiltrationParams".
#include "rlestrokesfiltrationparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CRLEStrokesFiltrationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeEnumValue(archive, mode, 1, "rlestrokesfiltrationparams", 45);
    SerializeRaw(archive, maxLength);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRLEStrokesFiltrationParams)
