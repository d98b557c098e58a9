// Host fields of "Image.GaborFilteringParams".
#include "fieldtable.h"
#include "igaborfilteringparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.GaborFilteringParams", { L"Image.GaborFilteringTransformer" },
    { Host::Field("Wavelength", &Image::IGaborFilteringParams::SetWavelength),
        Host::Field("Angle", &Image::IGaborFilteringParams::SetAngle),
        Host::Field("Sigma", &Image::IGaborFilteringParams::SetSigma),
        Host::Field("AspectRatio", &Image::IGaborFilteringParams::SetAspectRatio) });
