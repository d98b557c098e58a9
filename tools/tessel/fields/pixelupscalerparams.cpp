// Host fields of "Image.PixelUpscalerParams".
#include "fieldtable.h"
#include "ipixelupscalerparams.h"

TESSEL_HOST_PARAMS(L"Image.PixelUpscalerParams", Image::IPixelUpscalerParams, (L"Image.PixelUpscaler"), Mode);
