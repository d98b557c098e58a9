// Host fields of "Image.ZeroCrossEdgeDetectorParams".
#include "fieldtable.h"
#include "izerocrossedgedetectorparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.ZeroCrossEdgeDetectorParams", { L"Image.ZeroCrossEdgeDetector" },
    { Host::Field("ContrastThreshold", &Image::IZeroCrossEdgeDetectorParams::SetContrastThreshold),
        Host::Field("Distance", &Image::IZeroCrossEdgeDetectorParams::SetDistance),
        Host::Field("OutputMode", &Image::IZeroCrossEdgeDetectorParams::SetOutputMode) });
