// Host fields of "Image.LocalContrastParams".
#include "fieldtable.h"
#include "ilocalcontrastparams.h"

// Registers six fields; the table keeps them in this order, and so does help.
TESSEL_HOST_PARAMS(L"Image.LocalContrastParams", Image::ILocalContrastParams, (L"Image.LocalContrastTransformer"),
    MaxRadius, TargetRange, MeanWeight, TargetBrightness, RangeThreshold, NoiseFactor);
