// Host fields of "Image.BrightnessContrastCorrectionParams".
#include "fieldtable.h"
#include "ibrightnesscontrastcorrectionparams.h"

// With no fields given, a run of the named transformer still gets this object with its defaults.
TESSEL_HOST_PARAMS(L"Image.BrightnessContrastCorrectionParams", Image::IBrightnessContrastCorrectionParams,
    (L"Image.BrightnessContrastCorrectionTransformer"), Brightness, Contrast, Exposure, Highlights, Shadows);
