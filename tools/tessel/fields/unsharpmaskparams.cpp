// Host fields of "Image.UnsharpMaskParams".
#include "fieldtable.h"
#include "iunsharpmaskparams.h"

// Registers three fields; their count selects TESSEL_HOST_EACH_3 to expand them.
TESSEL_HOST_PARAMS(L"Image.UnsharpMaskParams", Image::IUnsharpMaskParams, (L"Image.UnsharpMaskFilter"), Sigma, Amount, Threshold);
