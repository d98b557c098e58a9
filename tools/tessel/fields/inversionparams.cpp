// Host fields of "Image.InversionParams".
#include "fieldtable.h"
#include "iinversionparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.InversionParams", { L"Image.InversionTransformer" },
    { Host::Field("Region", &Image::IInversionParams::SetRegion) });
