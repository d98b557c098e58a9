// Host fields of the image core's "Image.RotationParams".
#include "fieldtable.h"

static Host::CParamsClassRegistrar registrar(L"Image.RotationParams", { L"Image.RotationalImageTransformer" },
    { Host::Field("Angle", &Image::IImageRotationParams::SetAngle),
        Host::Field("BackgroundColor", &Image::IImageRotationParams::SetBackgroundColor),
        Host::Field("InterpolationMode", &Image::IImageRotationParams::SetInterpolationMode),
        Host::Field("ReservedOption", &Image::IImageRotationParams::SetReservedOption) });
