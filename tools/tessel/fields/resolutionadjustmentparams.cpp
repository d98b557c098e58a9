// Host fields of "Image.ResolutionAdjustmentParams".
#include "fieldtable.h"
#include "iresolutionadjustmentparams.h"

// Registers four fields; the two resolutions are separate, so setting one leaves the other's
// setter uncalled.
TESSEL_HOST_PARAMS(L"Image.ResolutionAdjustmentParams", Image::IResolutionAdjustmentParams, (L"Image.ResolutionAdjustment"),
    Mode, HorizontalResolution, VerticalResolution, PaperSize);
