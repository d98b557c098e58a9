// Host fields of "Image.PerspectiveRemovalParams".
#include "fieldtable.h"
#include "iperspectiveremovalparams.h"

// Registers nine fields; the four corners are separate ones, so a single corner can be set without
// naming the others.
TESSEL_HOST_PARAMS(L"Image.PerspectiveRemovalParams", Image::IPerspectiveRemovalParams,
    (L"Image.PerspectiveRemovalTransformer"), TopLeftPoint, TopRightPoint, BottomLeftPoint, BottomRightPoint,
    KeepCorners, AspectRatio, Method, BackgroundColor, TargetSize);
