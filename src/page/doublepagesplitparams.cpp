// Parameters of the double-page split, registered as "Image.DoublePageSplitParamsClass".
#include "doublepagesplitparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Saving and loading run through the same statements, so their order is the stored format, and
// moving one would make archives already written unreadable.
void CDoublePageSplitParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, scoreThreshold);
    SerializeBool(archive, detectOrientation);
    SerializeRaw(archive, enhancementSigma);
    SerializeRaw(archive, enhancementAmount);
    SerializeRaw(archive, enhancementOffset);
    SerializeBool(archive, useSecondPass);
    // The small value has separate write and read calls, so only here does the direction matter.
    if (archive.IsStoring()) {
        archive.WriteSmallValue(orientation);
    } else {
        orientation = archive.ReadSmallValue();
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDoublePageSplitParams)
