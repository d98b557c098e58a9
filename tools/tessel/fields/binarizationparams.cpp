// Host fields of the image core's "Image.BinarizationParams".
#include "fieldtable.h"

TESSEL_HOST_PARAMS(L"Image.BinarizationParams", Image::IBinarizationParams, (L"Image.MainBinarizer", L"Image.IdBinarizer"), Method, Threshold,
    CleanupLevel);
