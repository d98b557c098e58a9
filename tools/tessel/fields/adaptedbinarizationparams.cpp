// Host fields of "Image.AdaptedBinarizationParams".
#include "fieldtable.h"
#include "iadaptedbinarizationparams.h"

// A run of Image.AdaptedBinarizer finds this class without --params.
TESSEL_HOST_PARAMS(L"Image.AdaptedBinarizationParams", Image::IAdaptedBinarizationParams, (L"Image.AdaptedBinarizer"),
    SampleRegion, TargetRegion);
