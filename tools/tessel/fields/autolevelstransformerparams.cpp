// Host fields of "Image.AutoLevelsTransformerParamsClass".
#include "fieldtable.h"
#include "iautolevelsparams.h"

// Image.AutoLevelsTransformer takes this class as its own, so the four fields need no --params.
TESSEL_HOST_PARAMS(L"Image.AutoLevelsTransformerParamsClass", Image::IAutoLevelsTransformerParams, (L"Image.AutoLevelsTransformer"), SkewedMainClipPercent, SkewedTailClipPercent, BalancedClipPercent, SkewThreshold);
