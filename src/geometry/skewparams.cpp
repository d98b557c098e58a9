// Parameters of the skew, registered as "Image.SkewParams".
#include "skewparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CSkewParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // The direction is a small value, not range-tested; the slope in the framework's own form.
    if (archive.IsStoring()) {
        archive.WriteSmallValue(direction);
        archive << slope;
    } else {
        direction = archive.ReadSmallValue();
        archive >> slope;
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CSkewParams)
