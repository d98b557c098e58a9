// The colour filter fetchers' shared part.
#include "filtercolorfetcherbase.h"

namespace Image {

// Holds the checks and region handling that the colour filter fetchers build on. The image check
// returns its argument, so it can sit inside an initializer list and run before a reader is made
// or the size is read.
const IImage* CheckedFilterImage(const IImage* image, int colority, const char* file, int line)
{
    if (image == nullptr || image->GetColority() != colority) {
        LObj::GenerateInternalError(file, line);
    }
    return image;
}

CFilterColorFetcherBase::CFilterColorFetcherBase(const IImage* image, const IRegion* region)
    : CSimpleTransformationBase(image), region(CheckedPointer(region))
{
    // One row a fetch.
    rowsPerStrip = 1;
    // Width 10 gives 7 pairs: at most 5 separate runs, the terminator and one spare.
    regionRuns.resize(2 * static_cast<size_t>((width + 3) / 2 + 1));
}

void CFilterColorFetcherBase::CheckRow(int y, const char* file, int line) const
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError(file, line);
    }
}

const int16_t* CFilterColorFetcherBase::RegionRuns(int y)
{
    // The next call overwrites this buffer, so a caller uses one row's runs before asking for
    // another.
    RLELineCut(region->GetLine(y), 0, width, regionRuns.data(), 0);
    return regionRuns.data();
}

} // namespace Image
