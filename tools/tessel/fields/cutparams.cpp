// Host fields of "Image.CutParams".
#include "fieldtable.h"
#include "icutparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.CutParams", { L"Image.CutTransformer" },
    { Host::Field("Region", &Image::ICutParams::SetRegion),
        Host::Field("FillColor", &Image::ICutParams::SetFillColor) });
