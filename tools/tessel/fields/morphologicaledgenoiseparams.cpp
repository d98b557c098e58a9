// Host fields of "Image.MorphologicalEdgeNoiseParams".
#include "fieldtable.h"
#include "imorphologicaledgenoiseparams.h"

// Registers seven fields, the three weights and two probabilities among them as separate fields,
// each with its own setter call.
TESSEL_HOST_PARAMS(L"Image.MorphologicalEdgeNoiseParams", Image::IMorphologicalEdgeNoiseParams,
    (L"Image.MorphologicalEdgeNoiseClass"), HorizontalWeight, VerticalWeight, DiagonalWeight, ShrinkProbability,
    GrowProbability, NoiseSize, BinarizationThreshold);
