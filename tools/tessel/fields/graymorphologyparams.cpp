// Host fields of "Image.GrayMorphologyParams".
#include "fieldtable.h"
#include "igraymorphologyparams.h"

// Ties nine lower-case names to the gray morphology operations, then registers Operation, Radius
// and Direction. The names come first because building the Operation field instantiates the parser
// that reads them.
TESSEL_HOST_ENUM(Image::TGrayMorphologyOperation, { "dilation", Image::GMO_Dilation }, { "erosion", Image::GMO_Erosion },
    { "closing", Image::GMO_Closing }, { "opening", Image::GMO_Opening }, { "gradient", Image::GMO_Gradient },
    { "externalgradient", Image::GMO_ExternalGradient }, { "internalgradient", Image::GMO_InternalGradient },
    { "blacktophat", Image::GMO_BlackTopHat }, { "whitetophat", Image::GMO_WhiteTopHat });

TESSEL_HOST_PARAMS(L"Image.GrayMorphologyParams", Image::IGrayMorphologyParams, (L"Image.GrayMorphologyTransformer"),
    Operation, Radius, Direction);
