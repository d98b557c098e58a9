// Parameters of the adapted binarizer, registered as "Image.AdaptedBinarizationParams".
#include "adaptedbinarizationparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

CAdaptedBinarizationParams::CAdaptedBinarizationParams() : sampleRegion(CreateRegion()), targetRegion(CreateRegion()) {}

void CAdaptedBinarizationParams::SetSampleRegion(IRegion* region)
{
    if (region == nullptr) {
        LObj::GenerateInternalError("adaptedbinarizationparams", 25);
        return;
    }
    sampleRegion = region;
}

void CAdaptedBinarizationParams::SetTargetRegion(IRegion* region)
{
    if (region == nullptr) {
        LObj::GenerateInternalError("adaptedbinarizationparams", 35);
        return;
    }
    targetRegion = region;
}

void CAdaptedBinarizationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // A stored null leaves the field null; the binarizer refuses it when used.
    SerializeObject(archive, sampleRegion);
    SerializeObject(archive, targetRegion);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAdaptedBinarizationParams)
