// Host fields of "Image.AveragingParams".
#include "fieldtable.h"
#include "iaveragingparams.h"

TESSEL_HOST_PARAMS(L"Image.AveragingParams", Image::IAveragingParams, (L"Image.AveragingTransformer"),
    Region, WindowSize);
