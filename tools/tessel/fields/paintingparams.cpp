// Host fields of "Image.PaintingParams".
#include "fieldtable.h"
#include "ipaintingparams.h"

TESSEL_HOST_PARAMS(L"Image.PaintingParams", Image::IPaintingParams, (L"Image.PaintingTransformer"), PaintRegions);
