// Host fields of "Image.GaussSmoothingParams".
#include "fieldtable.h"
#include "igausssmoothingparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.GaussSmoothingParams",
    { L"Image.GaussSmoothingTransformer", L"Image.GaussSmoothingIntegerCalculationsTransformer" },
    { Host::Field("Sigma", &Image::IGaussSmoothingParams::SetSigma) });
