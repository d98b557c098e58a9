// Host fields of the image core's "Image.RotationParams".
#include "fieldtable.h"

TESSEL_HOST_PARAMS(L"Image.RotationParams", Image::IImageRotationParams, (L"Image.RotationalImageTransformer"), Angle,
    BackgroundColor, InterpolationMode, ReservedOption);
