// "Image.StretchParams".
#include "stretchparams.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Keeps either a scale or an exact result size: setting one wipes the other, and hasSize tells
// which of them counts. The mode is taken unchecked when set and is tested only when the object is
// stored or loaded.
void CStretchParams::SetScale(double value)
{
    scale = value;
    hasSize = false;
    resultSize = CSize();
    resultXRes = resultYRes = 0;
}

void CStretchParams::SetResultSize(const CSize& size, int xRes, int yRes)
{
    hasSize = true;
    resultSize = size;
    resultXRes = xRes;
    resultYRes = yRes;
    scale = 0.0;
}

bool CStretchParams::GetResultSize(CSize& size, int& xRes, int& yRes) const
{
    if (!hasSize) {
        // The caller's variables stay as they were, so they mean nothing after false.
        return false;
    }
    size = resultSize;
    xRes = resultXRes;
    yRes = resultYRes;
    return true;
}

void CStretchParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        Require(mode == 0 || mode == 1, 701);
        archive << scale << hasSize << int32_t(resultSize.Width) << int32_t(resultSize.Height) << int32_t(resultXRes)
                << int32_t(resultYRes);
        archive.WriteSmallValue(mode);
        return;
    }
    // Read in the order of the storing branch, through int32_t so that the stored widths match.
    int32_t width = 0, height = 0, xRes = 0, yRes = 0;
    archive >> scale >> hasSize >> width >> height >> xRes >> yRes;
    resultSize = CSize(width, height);
    resultXRes = xRes;
    resultYRes = yRes;
    mode = archive.ReadSmallValue();
    if (mode < 0 || mode > 1) {
        BadArchive(archive);
    }
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(StretchParams, Gesso::CStretchParams)
