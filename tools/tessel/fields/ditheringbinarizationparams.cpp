// Host fields of "Image.DitheringBinarizationParams".
#include "fieldtable.h"
#include "iditheringbinarizationparams.h"

// Both fields go to Image.DitheringBinarizer, which has this class as its own.
TESSEL_HOST_PARAMS(L"Image.DitheringBinarizationParams", Image::IDitheringBinarizationParams, (L"Image.DitheringBinarizer"),
    TargetResolution, Method);
