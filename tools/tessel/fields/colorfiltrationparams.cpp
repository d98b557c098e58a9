// Host fields of "Image.ColorFiltrationParams".
#include "fieldtable.h"
#include "icolorfiltrationparams.h"

// A field name outside these three is refused with this list in the message.
TESSEL_HOST_PARAMS(L"Image.ColorFiltrationParams", Image::IColorFiltrationParams, (L"Image.ColorFiltrationTransformer"),
    Region, ColorIndex, Mode);
