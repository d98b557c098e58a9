// Host fields of "Image.RLEStrokesFiltrationParams".
#include "fieldtable.h"
#include "irlestrokesparams.h"

// Registers Mode and MaxLength through the filtration interface, in the order help shows.
TESSEL_HOST_PARAMS(L"Image.RLEStrokesFiltrationParams", Image::IRLEStrokesFiltrationParams, (L"Image.RLEStrokesFilter"),
    Mode, MaxLength);
