// The base of the bitonal row fetchers that work inside a region.
#include "regiontransformationbase.h"

namespace Image {

CRegionTransformationBase::CRegionTransformationBase(const IImage* image, const IRegion* region, const char* file,
    int missingLine, int outsideLine)
    : CSimpleTransformationBase(CheckedSource(image, file, missingLine))
{
    if (!LObj::CRect(0, 0, width, height).IncludesRect(CheckedPointer(region)->GetBoundingRect())) {
        LObj::GenerateInternalError(file, outsideLine);
    }
    rowsPerStrip = RLEStripRows(width);
    this->region = region->Clone();
}

} // namespace Image
