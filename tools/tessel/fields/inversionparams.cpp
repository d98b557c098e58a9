// Host fields of "Image.InversionParams".
#include "fieldtable.h"
#include "iinversionparams.h"

TESSEL_HOST_PARAMS(L"Image.InversionParams", Image::IInversionParams, (L"Image.InversionTransformer"), Region);
