// Parameters of the averaging, registered as "Image.AveragingParams".
#include "averagingparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CAveragingParams::SetWindowSize(int size)
{
    // Only odd sides from 3 up pass, so the window has a middle pixel. A negative odd side such as
    // -5 fails the second test.
    if (size % 2 == 0 || size < 3) {
        LObj::GenerateInternalError("averagingparams", 38);
    }
    windowSize = size;
}

void CAveragingParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // Region, then side: this order is the stored layout of version 0.
    SerializeObject(archive, region);
    SerializeRaw(archive, windowSize);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAveragingParams)
