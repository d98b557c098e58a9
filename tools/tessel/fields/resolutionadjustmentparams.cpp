// Host fields of "Image.ResolutionAdjustmentParams".
#include "fieldtable.h"
#include "iresolutionadjustmentparams.h"

static Host::CParamsClassRegistrar registrar(L"Image.ResolutionAdjustmentParams", { L"Image.ResolutionAdjustment" },
    { Host::Field("Mode", &Image::IResolutionAdjustmentParams::SetMode),
        Host::Field("HorizontalResolution", &Image::IResolutionAdjustmentParams::SetHorizontalResolution),
        Host::Field("VerticalResolution", &Image::IResolutionAdjustmentParams::SetVerticalResolution),
        Host::Field("PaperSize", &Image::IResolutionAdjustmentParams::SetPaperSize) });
