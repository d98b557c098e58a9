// Host fields of "Image.AutoContrastParams".
#include "fieldtable.h"
#include "iautocontrastparams.h"

// Both fields become settable on runs of Image.AutoContrastTransformer without naming the class.
TESSEL_HOST_PARAMS(L"Image.AutoContrastParams", Image::IAutoContrastParams, (L"Image.AutoContrastTransformer"), ClipPercent, Strength);
