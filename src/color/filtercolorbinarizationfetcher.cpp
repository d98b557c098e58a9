// The filter-colour binarization fetcher.
#include "filtercolorbinarizationfetcher.h"

namespace Image {

// Turns a colour row into runs of black pixels, using two images of one page. Hue comes from the
// HSL image, lightness is worked out from the colour image, and a pixel must pass both tests. The
// shared base checks the row and supplies the region's runs clipped to the width, so no pixel
// outside them is tested.
CFilterColorBinarizationFetcher::CFilterColorBinarizationFetcher(const IImage* colorImage, const IImage* hslImage,
    const IRegion* region, int colorIndex, int threshold)
    : CFilterColorFetcherBase(CheckedFilterImage(colorImage, C_RGB, "filtercolorbinarizationfetcher", 9), region),
      colorReader(GetRGBReader(colorImage)),
      hslReader(GetRGBReader(CheckedFilterImage(hslImage, C_RGB, "filtercolorbinarizationfetcher", 10))),
      window(colorIndex), threshold(threshold)
{
}

void CFilterColorBinarizationFetcher::Fetch(int y, IRLEImageWriter* writer)
{
    CheckRow(y, "filtercolorbinarizationfetcher", 25);
    const CRGBColor* colours = colorReader->GetLine(y);
    const CRGBColor* hslRow = hslReader->GetLine(y);
    CheckedPointer(writer);
    const CBitonalLineScratch scratch = BitonalScratch();
    int16_t* const out = scratch.Data();
    int16_t* end = out;
    const int16_t* runs = RegionRuns(y);
    if (runs[0] != RLE_END) {
        // A colour index outside 0..3 is reported here, so only when the row has a region run;
        // rows without one give an empty line.
        window.Check();
    }
    for (const int16_t* run = runs; run[0] != RLE_END; run += 2) {
        // Each region run starts afresh, so black never joins across a gap. In region run 10..20,
        // black pixels 12, 13, 14, 18 and 19 give 12..15 and 18..20.
        int start = -1;
        for (int x = run[0]; x < run[1]; ++x) {
            const bool black = window.Passes(reinterpret_cast<const uint8_t*>(hslRow + x)[2])
                && PixelLightness(colours[x]) <= threshold;
            if (black && start < 0) {
                start = x;
            } else if (!black && start >= 0) {
                end[0] = static_cast<int16_t>(start), end[1] = static_cast<int16_t>(x), end += 2;
                start = -1;
            }
        }
        if (start >= 0) {
            end[0] = static_cast<int16_t>(start), end[1] = static_cast<int16_t>(run[1]), end += 2;
        }
    }
    end = RLEWriteTerminator(end);
    hslReader->ReleaseLine(y);
    colorReader->ReleaseLine(y);
    writer->PutLine(y, out, static_cast<int>(end - out));
}

} // namespace Image
