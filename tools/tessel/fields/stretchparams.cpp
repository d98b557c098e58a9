// Host fields of the image core's "Image.StretchParams".
#include "fieldtable.h"

static Host::CParamsClassRegistrar registrar(L"Image.StretchParams", { L"Image.StretchTransformer" },
    { Host::Field("Scale", &Image::IStretchParams::SetScale), Host::Field("Mode", &Image::IStretchParams::SetMode) });
