// The background fetcher.
#include "rgbbackgroundfetcher.h"
#include <cstring>

namespace Image {

// Keeps the colour pixels that lie in the region and are black in at least one mask, and whitens
// the rest. The work is done on runs: the two mask lines are united, the result is cut by the
// region's runs, and only the remaining spans are copied.
CRGBBackgroundFetcher::CRGBBackgroundFetcher(const IImage* colorImage, const IImage* maskA, const IImage* maskB,
    const IRegion* region)
    : CFilterColorFetcherBase(CheckedFilterImage(colorImage, C_RGB, "rgbbackgroundfetcher", 11), region),
      colorReader(GetRGBReader(colorImage)),
      readerA(GetRLEReader(CheckedFilterImage(maskA, C_BW, "rgbbackgroundfetcher", 12))),
      readerB(GetRLEReader(CheckedFilterImage(maskB, C_BW, "rgbbackgroundfetcher", 13)))
{
    // The mask lines are combined without clipping, so both masks must match the colour image in
    // size.
    for (const IImage* mask : { maskA, maskB }) {
        const LObj::CPtr<IImageInfo> info = mask->GetImageInfo();
        if (info->GetWidth() != width || info->GetHeight() != height) {
            LObj::GenerateInternalError("rgbbackgroundfetcher", 14);
        }
    }
    // Twice the room of one line, enough for the runs of both masks even if none merge.
    either.resize(2 * regionRuns.size());
    keep.resize(2 * regionRuns.size());
}

void CRGBBackgroundFetcher::Fetch(int y, IRGBImageWriter* writer)
{
    CheckRow(y, "rgbbackgroundfetcher", 29);
    const CRGBColor* from = colorReader->GetLine(y);
    RLELineUnion(readerA->GetLine(y), readerB->GetLine(y), either.data());
    // Masks 2..5 and 4..8 unite to 2..8; a region run 6..20 then leaves 6..8.
    RLELineIntersection(RegionRuns(y), either.data(), keep.data());
    CRGBColor* out = CheckedPointer(writer)->GetLineBuffer(y);
    std::memset(out, 255, sizeof(CRGBColor) * static_cast<size_t>(width));
    for (const int16_t* run = keep.data(); run[0] != RLE_END; run += 2) {
        std::memcpy(out + run[0], from + run[0], sizeof(CRGBColor) * static_cast<size_t>(run[1] - run[0]));
    }
    readerB->ReleaseLine(y);
    readerA->ReleaseLine(y);
    colorReader->ReleaseLine(y);
    writer->ReleaseLine(y);
}

} // namespace Image
