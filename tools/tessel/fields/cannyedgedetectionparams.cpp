// Host fields of "Image.CannyEdgeDetectionParams".
#include "fieldtable.h"
#include "icannyedgedetectionparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.CannyEdgeDetectionParams", { L"Image.CannyEdgeDetector" },
    { Host::Field("LowThreshold", &Image::ICannyEdgeDetectionParams::SetLowThreshold),
        Host::Field("HighThreshold", &Image::ICannyEdgeDetectionParams::SetHighThreshold) });
