// Parameters of the additive Gaussian noise, registered as "Image.IAdditiveGaussNoiseParams".
#include "additivegaussnoiseparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CAdditiveGaussNoiseParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, sigma);
    SerializeRaw(archive, mean);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAdditiveGaussNoiseParams)
