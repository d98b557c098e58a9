// Parameters of colour filtration, registered as "Image.ColorFiltrationParams".
#include "colorfiltrationparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Keeps the chosen colour index and moves the parameters through an archive. Index 4 is the
// initial value, and passing it to the setter raises an internal error.
void CColorFiltrationParams::SetColorIndex(int index)
{
    colorIndex = index;
    if (index == 4) {
        LObj::GenerateInternalError("colorfiltrationparams", 14);
    }
}

void CColorFiltrationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // These calls fix the stored order: region, colour index, mode.
    SerializeObject(archive, region);
    SerializeEnumValue(archive, colorIndex, 4, "colorfiltrationparams", 24);
    SerializeEnumValue(archive, mode, 2, "colorfiltrationparams", 25);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorFiltrationParams)
