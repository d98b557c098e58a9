// Host fields of "Image.GaussSmoothingParams".
#include "fieldtable.h"
#include "igausssmoothingparams.h"

// The ordinary and the integer-calculation transformer share this class, so Sigma works for both.
TESSEL_HOST_PARAMS(L"Image.GaussSmoothingParams", Image::IGaussSmoothingParams,
    (L"Image.GaussSmoothingTransformer", L"Image.GaussSmoothingIntegerCalculationsTransformer"), Sigma);
