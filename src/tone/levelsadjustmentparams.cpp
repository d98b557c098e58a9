// Parameters of the levels adjustment, registered as "Image.LevelsAdjustmentParams".
#include "levelsadjustmentparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// The order of these calls is the stored layout, so moving one changes the archive format. The
// channel alone goes through SerializeEnum, which is given LC_All; the numbers are passed raw.
void CLevelsAdjustmentParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, inputBlack);
    SerializeRaw(archive, midtone);
    SerializeRaw(archive, inputWhite);
    SerializeRaw(archive, outputBlack);
    SerializeRaw(archive, outputWhite);
    SerializeEnum(archive, channel, LC_All, "levelsadjustmentparams", 21);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CLevelsAdjustmentParams)
