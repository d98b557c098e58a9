// The lightness-stretching fetcher.
#include "rgbdynrangeimagefetcher.h"
#include <cstring>

namespace Image {

// Stretches lightness so that low maps to 0 and high to 255, then turns the pixel back into RGB.
// Only the region's runs are converted; other pixels are copied as they are, which suits an HSL
// image whose pixels outside the region still hold colour.
CRGBDynRangeImageFetcher::CRGBDynRangeImageFetcher(const IImage* hslImage, const IRegion* region, int low, int high)
    : CFilterColorFetcherBase(CheckedFilterImage(hslImage, C_RGB, "rgbdynrangeimagefetcher", 17), region),
      reader(GetRGBReader(hslImage)), low(low), high(high)
{
}

void CRGBDynRangeImageFetcher::Fetch(int y, IRGBImageWriter* writer)
{
    CheckRow(y, "rgbdynrangeimagefetcher", 30);
    const double factor = 255.0 / (high - low);
    const CRGBColor* from = reader->GetLine(y);
    CRGBColor* out = CheckedPointer(writer)->GetLineBuffer(y);
    std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
    for (const int16_t* run = RegionRuns(y); run[0] != RLE_END; run += 2) {
        for (int x = run[0]; x < run[1]; ++x) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(from + x);
            // With levels 50 and 200 the factor is 1.7, so lightness 125 becomes 127.5 and is cut
            // to 127.
            double l = (p[0] - low) * factor;
            // Limited above first, then below: not a number (equal levels) ends at 255, never converted.
            l = l < 255.0 ? l : 255.0;
            l = l > 0.0 ? l : 0.0;
            // The pixel stores lightness first and hue last, the converter takes hue first.
            const uint8_t hsl[3] = { p[2], p[1], static_cast<uint8_t>(l) };
            ConvertHSLToRGB(hsl, reinterpret_cast<uint8_t*>(out + x));
        }
    }
    reader->ReleaseLine(y);
    writer->ReleaseLine(y);
}

} // namespace Image
