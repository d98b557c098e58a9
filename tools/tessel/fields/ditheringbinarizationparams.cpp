// Host fields of "Image.DitheringBinarizationParams".
#include "fieldtable.h"
#include "iditheringbinarizationparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.DitheringBinarizationParams", { L"Image.DitheringBinarizer" },
    { Host::Field("TargetResolution", &Image::IDitheringBinarizationParams::SetTargetResolution),
        Host::Field("Method", &Image::IDitheringBinarizationParams::SetMethod) });
