// Host fields of "Image.SkewParams".
#include "fieldtable.h"
#include "iskewparams.h"

TESSEL_HOST_PARAMS(L"Image.SkewParams", Image::ISkewParams, (L"Image.SkewTransformer"), Direction, Slope);
