// Host fields of "Image.AveragingParams".
#include "fieldtable.h"
#include "iaveragingparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.AveragingParams", { L"Image.AveragingTransformer" },
    { Host::Field("Region", &Image::IAveragingParams::SetRegion),
        Host::Field("WindowSize", &Image::IAveragingParams::SetWindowSize) });
