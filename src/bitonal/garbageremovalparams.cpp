// Parameters of garbage removal, registered as "Image.GarbageRemovalParams".
#include "garbageremovalparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGarbageRemovalParams::SetGarbageSize(int size)
{
    if (size < -1) {
        LObj::GenerateInternalError("garbageremovalparams", 35);
    }
    garbageSize = size;
}

void CGarbageRemovalParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(1);
    SerializeObject(archive, region);
    // Stored raw and loaded unchecked.
    SerializeRaw(archive, garbageSize);
    SerializeBool(archive, repeatSizeSearch);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGarbageRemovalParams)
