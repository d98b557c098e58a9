// The HSL image fetcher.
#include "hslimagefetcher.h"
#include <cstring>

namespace Image {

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
        for (int x = run[0]; x < run[1]; ++x) {
            uint8_t hsl[3];
            ConvertRGBToHSL(reinterpret_cast<const uint8_t*>(from + x), hsl);
            uint8_t* p = reinterpret_cast<uint8_t*>(out + x);
            p[0] = hsl[2], p[1] = hsl[1], p[2] = hsl[0];
        }
    }
    reader->ReleaseLine(y);
    writer->ReleaseLine(y);
}

} // namespace Image
