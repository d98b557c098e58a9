// Host fields of "Image.ScaleDownTwiceParams".
#include "fieldtable.h"
#include "iscaledowntwiceparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.ScaleDownTwiceParams", { L"Image.ScaleDownTwiceTransformer" },
    { Host::Field("MinBlackCount", &Image::IScaleDownTwiceParams::SetMinBlackCount) });
