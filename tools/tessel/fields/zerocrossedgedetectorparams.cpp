// Host fields of "Image.ZeroCrossEdgeDetectorParams".
#include "fieldtable.h"
#include "izerocrossedgedetectorparams.h"

// Registers three fields, listed in help in this order under the class's name.
TESSEL_HOST_PARAMS(L"Image.ZeroCrossEdgeDetectorParams", Image::IZeroCrossEdgeDetectorParams,
    (L"Image.ZeroCrossEdgeDetector"), ContrastThreshold, Distance, OutputMode);
