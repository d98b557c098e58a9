// Host fields of "Image.LevelsAdjustmentParams".
#include "fieldtable.h"
#include "ilevelsadjustmentparams.h"

// Ties the texts red, green, blue and all to the channel values, then registers five level fields
// and Channel, read by those names.
TESSEL_HOST_ENUM(Image::TLevelsChannel, { "red", Image::LC_Red }, { "green", Image::LC_Green }, { "blue", Image::LC_Blue },
    { "all", Image::LC_All });

TESSEL_HOST_PARAMS(L"Image.LevelsAdjustmentParams", Image::ILevelsAdjustmentParams, (L"Image.LevelsAdjustmentTransformer"),
    InputBlackLevel, Midtone, InputWhiteLevel, OutputBlackLevel, OutputWhiteLevel, Channel);
