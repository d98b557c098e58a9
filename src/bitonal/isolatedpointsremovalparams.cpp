// Parameters of the isolated-point filter, registered as "Image.IsolatedPointsRemovalParams".
#include "isolatedpointsremovalparams.h"
#include "frame/registration.h"

TESSEL_REGISTERED_CLASS(CIsolatedPointsRemovalParams)
