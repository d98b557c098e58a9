// Host fields of "Image.SigmaFilterParams".
#include "fieldtable.h"
#include "isigmafilterparams.h"

TESSEL_HOST_PARAMS(L"Image.SigmaFilterParams", Image::ISigmaFilterParams, (L"Image.SigmaFilter"), Radius, SigmaFactor);
