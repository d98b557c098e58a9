// Host fields of "Image.IsolatedPointsRemovalParams".
#include "fieldtable.h"
#include "iisolatedpointsremovalparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.IsolatedPointsRemovalParams", { L"Image.IsolatedPointsFilter" },
    { Host::Field("Region", &Image::IIsolatedPointsRemovalParams::SetRegion) });
