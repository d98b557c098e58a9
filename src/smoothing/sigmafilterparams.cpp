// Parameters of the sigma filter, registered as "Image.SigmaFilterParams". Loading stores what it reads; the
// filter refuses values outside the setters' ranges when it runs.
#include "sigmafilterparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CSigmaFilterParams::SetRadius(int value)
{
    if (value < 1 || value > 50) {
        LObj::GenerateInternalError("sigmafilterparams", 27);
        return;
    }
    radius = value;
}

void CSigmaFilterParams::SetSigmaFactor(double value)
{
    if (!(value >= 1.0 && value <= 6.0)) {
        LObj::GenerateInternalError("sigmafilterparams", 37);
        return;
    }
    sigmaFactor = value;
}

void CSigmaFilterParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, radius);
    SerializeRaw(archive, sigmaFactor);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CSigmaFilterParams)
