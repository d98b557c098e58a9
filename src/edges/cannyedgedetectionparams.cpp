// Parameters of the Canny edge detector, registered as "Image.CannyEdgeDetectionParams".
#include "cannyedgedetectionparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CCannyEdgeDetectionParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // One byte each, loaded unchecked.
    SerializeRaw(archive, lowThreshold);
    SerializeRaw(archive, highThreshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CCannyEdgeDetectionParams)
