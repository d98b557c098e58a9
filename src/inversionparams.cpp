// Parameters of the inversion, registered as "Image.InversionParams".
#include "inversionparams.h"
#include "frame/registration.h"
#include "objectmodel.h"

namespace Image {

void CInversionParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeObject(archive, region);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CInversionParams)
