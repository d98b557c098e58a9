// Host fields of "Image.RLEStrokesExpansionParams".
#include "fieldtable.h"
#include "irlestrokesparams.h"

// Registers the same two field names as for contraction, here through the expansion interface.
TESSEL_HOST_PARAMS(L"Image.RLEStrokesExpansionParams", Image::IRLEStrokesExpansionParams,
    (L"Image.RLEStrokesExpansionTransformer"), Distance, KeepTopology);
