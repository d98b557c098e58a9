// Parameters of the fast median, registered as "Image.FastMedianTransformerParams".
#include "fastmediantransformerparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Holds the single setting of the fast median, a radius that the setter accepts only when positive
// and that Serialize passes as a raw 32-bit value after the version.
void CFastMedianTransformerParams::SetRadius(int value)
{
    if (value <= 0) {
        LObj::GenerateInternalError("fastmediantransformerparams", 29);
    }
    radius = value;
}

void CFastMedianTransformerParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, radius);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFastMedianTransformerParams)
