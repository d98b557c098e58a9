// Host fields of "Image.GarbageRemovalParams".
#include "fieldtable.h"
#include "igarbageremovalparams.h"

// Image.GarbageRemovalTransformer takes these three without a class named by --params.
TESSEL_HOST_PARAMS(L"Image.GarbageRemovalParams", Image::IGarbageRemovalParams, (L"Image.GarbageRemovalTransformer"),
    Region, GarbageSize, RepeatSizeSearch);
