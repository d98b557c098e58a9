// "Image.ColorityLayersSplittingParams".
#include "coloritylayerssplittingparams.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Saves and restores the channel indices as a version, a count and that many 32-bit values; the
// split counter is not written, so loading leaves it as it was.
void CColorityLayersSplittingParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive << int32_t(indices.Size());
        for (int32_t value : indices) {
            archive << value;
        }
        return;
    }
    int32_t count = 0;
    archive >> count;
    if (count < 0) {
        BadArchive(archive);
    }
    // Clearing first makes loading replace the list instead of adding to it; a count of 0 leaves
    // it empty.
    indices.DeleteAll();
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        archive >> value;
        indices.Add(value);
    }
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(ColorityLayersSplittingParams, Gesso::CColorityLayersSplittingParams)
