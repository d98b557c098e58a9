// Host fields of "Image.IAdditiveGaussNoiseParams": no transformer takes them; the preprocessor's fetchers do.
#include "fieldtable.h"
#include "iadditivegaussnoiseparams.h"

TESSEL_HOST_PARAMS(L"Image.IAdditiveGaussNoiseParams", Image::IAdditiveGaussNoiseParams, (), Sigma, Mean);
