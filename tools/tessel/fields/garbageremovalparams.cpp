// Host fields of "Image.GarbageRemovalParams".
#include "fieldtable.h"
#include "igarbageremovalparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.GarbageRemovalParams", { L"Image.GarbageRemovalTransformer" },
    { Host::Field("Region", &Image::IGarbageRemovalParams::SetRegion),
        Host::Field("GarbageSize", &Image::IGarbageRemovalParams::SetGarbageSize),
        Host::Field("RepeatSizeSearch", &Image::IGarbageRemovalParams::SetRepeatSizeSearch) });
