// Host fields of "Image.ShadowsHighlightsParams".
#include "fieldtable.h"
#include "ishadowshighlightsparams.h"

// Registers the same three fields for shadows and for highlights, told apart by their prefix, as
// field names must differ within a class.
TESSEL_HOST_PARAMS(L"Image.ShadowsHighlightsParams", Image::IShadowsHighlightsParams,
    (L"Image.ShadowsHighlightsTransformer"), ShadowsRadius, ShadowsToneWidth, ShadowsAmount, HighlightsRadius,
    HighlightsToneWidth, HighlightsAmount);
