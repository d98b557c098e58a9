// Host fields of "Image.CutParams".
#include "fieldtable.h"
#include "icutparams.h"

TESSEL_HOST_PARAMS(L"Image.CutParams", Image::ICutParams, (L"Image.CutTransformer"), Region, FillColor);
