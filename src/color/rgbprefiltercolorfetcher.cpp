// The pre-filter fetcher.
#include "rgbprefiltercolorfetcher.h"
#include <cstring>

namespace Image {

// Copies a colour row, then rewrites those pixels of the region whose hue passes the window,
// adding to their lightness the table entry for their chroma. The constructor checks both images
// and keeps its own copy of the table. Fetch takes the same row from both images and releases
// both, then the written row, at the end.
CRGBPreFilterColorFetcher::CRGBPreFilterColorFetcher(const IImage* colorImage, const IImage* hslImage,
    const IRegion* region, int colorIndex, const double table[256])
    : CFilterColorFetcherBase(CheckedFilterImage(colorImage, C_RGB, "rgbprefiltercolorfetcher", 19), region),
      colorReader(GetRGBReader(colorImage)),
      hslReader(GetRGBReader(CheckedFilterImage(hslImage, C_RGB, "rgbprefiltercolorfetcher", 20))), window(colorIndex)
{
    // The size comes from the member array, since the parameter of the same name is only a
    // pointer.
    std::memcpy(this->table, table, sizeof(this->table));
}

void CRGBPreFilterColorFetcher::Fetch(int y, IRGBImageWriter* writer)
{
    CheckRow(y, "rgbprefiltercolorfetcher", 34);
    const CRGBColor* from = colorReader->GetLine(y);
    const CRGBColor* hslRow = hslReader->GetLine(y);
    CRGBColor* out = CheckedPointer(writer)->GetLineBuffer(y);
    std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
    const int16_t* runs = RegionRuns(y);
    // A row without region runs is only copied, and the window is not checked for it.
    if (runs[0] != RLE_END) {
        window.Check();
    }
    for (const int16_t* run = runs; run[0] != RLE_END; run += 2) {
        for (int x = run[0]; x < run[1]; ++x) {
            const uint8_t* hsl = reinterpret_cast<const uint8_t*>(hslRow + x);
            if (!window.Passes(hsl[2])) {
                continue;
            }
            const int l = PixelLightness(from[x]);
            // Clamped in double: the table of an infinite base is infinite beyond its first entry.
            const double lifted = std::min(std::max(l + table[FilterChroma(hsl[1], l)], 0.0), 255.0);
            // The HSL image holds hue in byte 2, while the converter takes it in byte 0.
            const uint8_t shl[3] = { hsl[2], hsl[1], static_cast<uint8_t>(lifted) };
            ConvertHSLToRGB(shl, reinterpret_cast<uint8_t*>(out + x));
        }
    }
    hslReader->ReleaseLine(y);
    colorReader->ReleaseLine(y);
    writer->ReleaseLine(y);
}

} // namespace Image
