// "Image.BinarizationParams".
#include "binarizationparams.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Checks and stores the binarization settings, and saves or loads them as version, method,
// threshold and clean-up level in one fixed order, with the same ranges on loading as in the
// setters.
void CBinarizationParams::SetMethod(int value)
{
    Require(value == 0 || value == 1, 720);
    method = value;
}

void CBinarizationParams::SetThreshold(int value)
{
    Require(value >= 0 && value <= 255, 721);
    threshold = value;
}

void CBinarizationParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(method);
        archive << int32_t(threshold) << int32_t(cleanup);
        return;
    }
    // Read into locals in the order of writing; the fields are assigned only after the range
    // check.
    const int storedMethod = archive.ReadSmallValue();
    int32_t storedThreshold = 0, storedCleanup = 0;
    archive >> storedThreshold >> storedCleanup;
    // The clean-up level is not tested, as its setter takes any int too.
    if (storedMethod < 0 || storedMethod > 1 || storedThreshold < 0 || storedThreshold > 255) {
        BadArchive(archive);
    }
    method = storedMethod;
    threshold = storedThreshold;
    cleanup = storedCleanup;
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(BinarizationParams, Gesso::CBinarizationParams)
