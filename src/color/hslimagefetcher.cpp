// The HSL image fetcher.
#include "hslimagefetcher.h"
#include <cstring>

namespace Image {

// Converts a row to HSL inside the region only. The whole row is copied first and then the
// region's runs are overwritten, reading from the source row, so pixels between runs keep their
// original colour bytes.
CHSLImageFetcher::CHSLImageFetcher(const IImage* image, const IRegion* region)
    : CFilterColorFetcherBase(CheckedFilterImage(image, C_RGB, "hslimagefetcher", 14), region), reader(GetRGBReader(image))
{
}

void CHSLImageFetcher::Fetch(int y, IRGBImageWriter* writer)
{
    CheckRow(y, "hslimagefetcher", 25);
    const CRGBColor* from = reader->GetLine(y);
    CRGBColor* out = CheckedPointer(writer)->GetLineBuffer(y);
    std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
    for (const int16_t* run = RegionRuns(y); run[0] != RLE_END; run += 2) {
        ConvertRowRGBToHSL(reinterpret_cast<const uint8_t*>(from + run[0]), reinterpret_cast<uint8_t*>(out + run[0]),
            run[1] - run[0], true);
    }
    reader->ReleaseLine(y);
    writer->ReleaseLine(y);
}

} // namespace Image
