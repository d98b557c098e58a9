// Host fields of "Image.MirrorParams".
#include "fieldtable.h"
#include "imirrorparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.MirrorParams", { L"Image.MirrorTransformer" },
    { Host::Field("Direction", &Image::IMirrorParams::SetDirection) });
