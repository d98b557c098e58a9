// Host fields of "Image.MorphologicalFilteringParams".
#include "fieldtable.h"
#include "imorphologicalfilteringparams.h"

// Registers three fields, each needing a matching Set and Get in the interface to compile.
TESSEL_HOST_PARAMS(L"Image.MorphologicalFilteringParams", Image::IMorphologicalFilteringParams, (L"Image.MorphologicalFilter"),
    Operation, Shape, Size);
