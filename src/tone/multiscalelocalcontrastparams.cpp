// Parameters of multiscale local contrast, registered as "Image.MultiscaleLocalContrastParams": after the version
// five integers, two doubles and three integers as raw bytes, then the flag as one byte (49 bytes); loading
// refuses a flag byte above 1 and checks nothing else.
#include "multiscalelocalcontrastparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CMultiscaleLocalContrastParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, detailGain);
    SerializeRaw(archive, toneAmount);
    SerializeRaw(archive, toneWidth);
    SerializeRaw(archive, levelRangeThreshold);
    SerializeRaw(archive, levelMeanWeight);
    SerializeRaw(archive, preSmoothingSigma);
    SerializeRaw(archive, levelSmoothingSigma);
    SerializeRaw(archive, levelCompression);
    SerializeRaw(archive, startLevel);
    SerializeRaw(archive, neutralChroma);
    SerializeBool(archive, colorBalance);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMultiscaleLocalContrastParams)
