// Host fields of "Image.MultiscaleLocalContrastParams", in the class's declaration order.
#include "fieldtable.h"
#include "imultiscalelocalcontrastparams.h"

TESSEL_HOST_PARAMS(L"Image.MultiscaleLocalContrastParams", Image::IMultiscaleLocalContrastParams,
    (L"Image.MultiscaleLocalContrastTransformer"), DetailGain, ToneAmount, ToneWidth, LevelRangeThreshold,
    LevelMeanWeight, PreSmoothingSigma, LevelSmoothingSigma, LevelCompression, StartLevel, NeutralChroma, ColorBalance);
