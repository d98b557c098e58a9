// Host fields of "Image.ColorityConversionParams".
#include "fieldtable.h"
#include "icolorityconversionparams.h"

// Two transformers share this class, so both fields are accepted on a run of either one.
TESSEL_HOST_PARAMS(L"Image.ColorityConversionParams", Image::IColorityConversionParams,
    (L"Image.ColorityConversionToGrayTransformer", L"Image.ColorityConversionToRLETransformer"), Threshold, InvertedGray);
