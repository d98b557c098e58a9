// Parameters of the morphological edge noise, registered as "Image.MorphologicalEdgeNoiseParams".
#include "morphologicaledgenoiseparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

double CMorphologicalEdgeNoiseParams::Checked(double value)
{
    if (value < 0) {
        LObj::GenerateInternalError("morphologicaledgenoiseparams", 12);
    }
    return value;
}

void CMorphologicalEdgeNoiseParams::SetNoiseSize(uint16_t value)
{
    // 2 ... 32768: the stored step, read as a signed 16-bit number, is at least 1.
    const uint16_t stored = static_cast<uint16_t>(value - 1);
    if (static_cast<int16_t>(stored) < 1) {
        LObj::GenerateInternalError("morphologicaledgenoiseparams", 22);
        return;
    }
    step = stored;
}

void CMorphologicalEdgeNoiseParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, horizontalWeight);
    SerializeRaw(archive, verticalWeight);
    SerializeRaw(archive, diagonalWeight);
    SerializeRaw(archive, shrinkProbability);
    SerializeRaw(archive, growProbability);
    SerializeRaw(archive, step);
    SerializeRaw(archive, threshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMorphologicalEdgeNoiseParams)
