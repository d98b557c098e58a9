// "Image.RotationParams".
#include "rotationparams.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Restricts the interpolation mode to 0 or 1 and stores or loads the rotation parameters, with the
// same limit applied to a mode read from an archive.
void CRotationParams::SetInterpolationMode(int mode)
{
    Require(mode == 0 || mode == 1, 710);
    interpolation = mode;
}

void CRotationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive << angle << background.Packed;
        archive.WriteSmallValue(interpolation);
        archive << int32_t(reserved);
        return;
    }
    uint32_t packed = 0;
    int32_t option = 0;
    // The reads follow the order of the writes above: angle, packed colour, mode as a small value,
    // then the reserved option.
    archive >> angle >> packed;
    background = Image::CColor::FromPacked(packed);
    const int mode = archive.ReadSmallValue();
    if (mode < 0 || mode > 1) {
        BadArchive(archive);
    }
    interpolation = mode;
    archive >> option;
    reserved = option;
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(RotationParams, Gesso::CRotationParams)
