// Host fields of "Image.RLEStrokesContractionParams".
#include "fieldtable.h"
#include "irlestrokesparams.h"

// Registers two fields through the contraction interface; an object without it gives
// SR_WrongInterface.
TESSEL_HOST_PARAMS(L"Image.RLEStrokesContractionParams", Image::IRLEStrokesContractionParams,
    (L"Image.RLEStrokesContractionTransformer"), Distance, KeepTopology);
