// Host fields of "Image.ChineeseMatrixTransformerParams".
#include "fieldtable.h"
#include "ichineesematrixtransformerparams.h"

// The transformer name links the class to its runs; the spelling must match the registered name
// exactly.
TESSEL_HOST_PARAMS(L"Image.ChineeseMatrixTransformerParams", Image::IChineeseMatrixTransformerParams,
    (L"Image.ChineeseMatrixTransformer"), BlueSuppression, Binarize, BlendPercent, Method);
