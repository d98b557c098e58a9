// Host fields of "Image.ColorityConversionParams".
#include "fieldtable.h"
#include "icolorityconversionparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.ColorityConversionParams",
    { L"Image.ColorityConversionToGrayTransformer", L"Image.ColorityConversionToRLETransformer" },
    { Host::Field("Threshold", &Image::IColorityConversionParams::SetThreshold),
        Host::Field("InvertedGray", &Image::IColorityConversionParams::SetInvertedGray) });
