// Host fields of "Image.DoublePageSplitParamsClass".
#include "fieldtable.h"
#include "idoublepagesplitparams.h"

// The transformer list is empty because SplitPages looks this class up by its name.
TESSEL_HOST_PARAMS(L"Image.DoublePageSplitParamsClass", Image::IDoublePageSplitParams, (),
    ScoreThreshold, DetectOrientation, EnhancementSigma, EnhancementAmount, EnhancementOffset, UseSecondPass, Orientation);
