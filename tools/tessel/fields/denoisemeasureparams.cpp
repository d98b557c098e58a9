// Host fields of "Image.DenoiseMeasureParams"; no transformer takes it as its own.
#include "fieldtable.h"
#include "idenoisemeasure.h"

TESSEL_HOST_PARAMS(L"Image.DenoiseMeasureParams", Image::IDenoiseMeasureParams, (), Mode, ClassificationLevel);
