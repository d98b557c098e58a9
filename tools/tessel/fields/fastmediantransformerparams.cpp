// Host fields of "Image.FastMedianTransformerParams".
#include "fieldtable.h"
#include "ifastmediantransformerparams.h"

// Radius is the one field; an unset one keeps the object's default.
TESSEL_HOST_PARAMS(L"Image.FastMedianTransformerParams", Image::IFastMedianTransformerParams,
    (L"Image.FastMedianTransformer"), Radius);
