// Host fields of the image core's "Image.StretchParams".
#include "fieldtable.h"

TESSEL_HOST_PARAMS(L"Image.StretchParams", Image::IStretchParams, (L"Image.StretchTransformer"), Scale, Mode);
