// Parameters of the Gabor filtering, registered as "Image.GaborFilteringParams".
#include "gaborfilteringparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CGaborFilteringParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // In the interface's order, raw doubles, loaded unchecked.
    SerializeRaw(archive, wavelength);
    SerializeRaw(archive, angle);
    SerializeRaw(archive, sigma);
    SerializeRaw(archive, aspectRatio);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGaborFilteringParams)
