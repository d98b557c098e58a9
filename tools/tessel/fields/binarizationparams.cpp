// Host fields of the image core's "Image.BinarizationParams".
#include "fieldtable.h"

static Host::CParamsClassRegistrar registrar(L"Image.BinarizationParams", { L"Image.MainBinarizer" },
    { Host::Field("Method", &Image::IBinarizationParams::SetMethod),
        Host::Field("Threshold", &Image::IBinarizationParams::SetThreshold),
        Host::Field("CleanupLevel", &Image::IBinarizationParams::SetCleanupLevel) });
