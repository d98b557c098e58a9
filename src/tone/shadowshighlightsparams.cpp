// Parameters of shadows/highlights, registered as "Image.ShadowsHighlightsParams": six raw 32-bit integers after
// the version, loaded unchecked.
#include "shadowshighlightsparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CShadowsHighlightsParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, shadowsRadius);
    SerializeRaw(archive, shadowsToneWidth);
    SerializeRaw(archive, shadowsAmount);
    SerializeRaw(archive, highlightsRadius);
    SerializeRaw(archive, highlightsToneWidth);
    SerializeRaw(archive, highlightsAmount);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CShadowsHighlightsParams)
