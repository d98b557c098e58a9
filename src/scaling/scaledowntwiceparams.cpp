// Parameters of the halving, registered as "Image.ScaleDownTwiceParams".
#include "scaledowntwiceparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CScaleDownTwiceParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // Loaded unchecked: the count is tested when a fetcher is made.
    SerializeRaw(archive, minBlackCount);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CScaleDownTwiceParams)
