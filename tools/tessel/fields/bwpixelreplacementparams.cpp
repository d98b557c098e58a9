// Host fields of "Image.BWPixelReplacementParams".
#include "fieldtable.h"
#include "ibwpixelreplacementparams.h"

// Mode, Image and PaintRegions are set in command-line order, not in this order.
TESSEL_HOST_PARAMS(L"Image.BWPixelReplacementParams", Image::IBWPixelReplacementParams,
    (L"Image.BWPixelReplacementTransformer"), Mode, Image, PaintRegions);
