// Parameters of the zero-cross edge detector, registered as "Image.ZeroCrossEdgeDetectorParams".
#include "zerocrossedgedetectorparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CZeroCrossEdgeDetectorParams::SetDistance(int value)
{
    if (value < 1 || value > 49) {
        LObj::GenerateInternalError("zerocrossedgedetectorparams", 11);
    }
    distance = value;
}

void CZeroCrossEdgeDetectorParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, contrastThreshold);
    // Loaded as it stands: the detector checks the distance when it runs.
    SerializeRaw(archive, distance);
    SerializeEnumValue(archive, outputMode, 2, "zerocrossedgedetectorparams", 22);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CZeroCrossEdgeDetectorParams)
