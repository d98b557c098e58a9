// Host fields of "Image.FastMedianTransformerParams".
#include "fieldtable.h"
#include "ifastmediantransformerparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.FastMedianTransformerParams", { L"Image.FastMedianTransformer" },
    { Host::Field("Radius", &Image::IFastMedianTransformerParams::SetRadius) });
