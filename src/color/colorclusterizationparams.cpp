// Parameters of colour clusterization, registered as "Image.ColorClusterizationParams".
#include "colorclusterizationparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CColorClusterizationParams::SetPercent(int value)
{
    if (static_cast<unsigned>(value) > 100) {
        LObj::GenerateInternalError("colorclusterizationparams", 21);
        return;
    }
    level = value;
}

void CColorClusterizationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // Loaded unchecked: a level past 100 only widens the thresholds.
    SerializeRaw(archive, level);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorClusterizationParams)
