// Host fields of "Image.IsolatedPointsRemovalParams".
#include "fieldtable.h"
#include "iisolatedpointsremovalparams.h"

// Registers Region alone; the argument type of SetRegion picks its parser.
TESSEL_HOST_PARAMS(L"Image.IsolatedPointsRemovalParams", Image::IIsolatedPointsRemovalParams,
    (L"Image.IsolatedPointsFilter"), Region);
