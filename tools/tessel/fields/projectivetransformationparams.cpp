// Host fields of "Image.ProjectiveTransformationParams".
#include "fieldtable.h"
#include "iprojectivetransformationparams.h"

// Registers four fields, each set alone; the setter's argument type decides how the text is read.
TESSEL_HOST_PARAMS(L"Image.ProjectiveTransformationParams", Image::IProjectiveTransformationParams,
    (L"Image.ProjectiveTransformation"), Matrix, TargetSize, BackgroundColor, Tolerance);
