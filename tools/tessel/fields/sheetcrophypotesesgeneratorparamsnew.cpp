// Host fields of the image core's "Image.SheetCropHypotesesGeneratorParamsNew" (the dewarp's page-line finder;
// no transformer takes it as its own).
#include "fieldtable.h"

TESSEL_HOST_PARAMS(L"Image.SheetCropHypotesesGeneratorParamsNew", Image::ISheetCropHypotesesGeneratorParamsNew, (),
    MinLetterHeight, Threshold);
