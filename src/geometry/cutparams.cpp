// Parameters of cutting, registered as "Image.CutParams".
#include "cutparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"
#include "toolset/colorarchive.h"

namespace Image {

void CCutParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeObject(archive, region);
    SerializeColor(archive, fillColor);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CCutParams)
