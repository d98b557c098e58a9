// Parameters of the isolated-point filter, registered as "Image.IsolatedPointsRemovalParams".
#include "isolatedpointsremovalparams.h"
#include "frame/registration.h"
#include "objectmodel.h"

namespace Image {

void CIsolatedPointsRemovalParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeObject(archive, region);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CIsolatedPointsRemovalParams)
