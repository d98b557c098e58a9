// Host fields of "Image.CannyEdgeDetectionParams".
#include "fieldtable.h"
#include "icannyedgedetectionparams.h"

// The two thresholds are separate assignments, set one after the other in command-line order.
TESSEL_HOST_PARAMS(L"Image.CannyEdgeDetectionParams", Image::ICannyEdgeDetectionParams, (L"Image.CannyEdgeDetector"),
    LowThreshold, HighThreshold);
