// Host fields of "Image.MirrorParams".
#include "fieldtable.h"
#include "imirrorparams.h"

TESSEL_HOST_PARAMS(L"Image.MirrorParams", Image::IMirrorParams, (L"Image.MirrorTransformer"), Direction);
