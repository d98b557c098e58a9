// Host fields of "Image.GaborFilteringParams".
#include "fieldtable.h"
#include "igaborfilteringparams.h"

// The four filter settings are independent assignments; those not given keep the object's
// defaults.
TESSEL_HOST_PARAMS(L"Image.GaborFilteringParams", Image::IGaborFilteringParams, (L"Image.GaborFilteringTransformer"),
    Wavelength, Angle, Sigma, AspectRatio);
