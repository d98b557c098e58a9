// Host fields of "Image.ColorClusterizationParams".
#include "fieldtable.h"
#include "icolorclusterizationparams.h"

// Percent is the one field that Image.Colorclusterizator accepts from the command line.
TESSEL_HOST_PARAMS(L"Image.ColorClusterizationParams", Image::IColorClusterizationParams, (L"Image.Colorclusterizator"),
    Percent);
