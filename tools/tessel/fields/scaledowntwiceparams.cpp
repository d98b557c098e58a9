// Host fields of "Image.ScaleDownTwiceParams".
#include "fieldtable.h"
#include "iscaledowntwiceparams.h"

// Registers one field, so help's interface check through Fields[0] rests on MinBlackCount.
TESSEL_HOST_PARAMS(L"Image.ScaleDownTwiceParams", Image::IScaleDownTwiceParams, (L"Image.ScaleDownTwiceTransformer"),
    MinBlackCount);
