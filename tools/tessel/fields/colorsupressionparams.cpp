// Host fields of "Image.ColorSupressionParams".
#include "fieldtable.h"
#include "icolorsupressionparams.h"

// Image.ColorSupressionTransformer gets this object by default; the spelling is part of the name.
TESSEL_HOST_PARAMS(L"Image.ColorSupressionParams", Image::IColorSupressionParams, (L"Image.ColorSupressionTransformer"),
    Hue, ChromaThreshold);
