// Parameters of the Gaussian smoothing, registered as "Image.GaussSmoothingParams".
#include "gausssmoothingparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGaussSmoothingParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, sigma);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGaussSmoothingParams)
