// Pixels of the filter colour inside a region made white, judged by the mean colour of their 7 x 7 neighbourhood,
// one row a fetch: a pixel white in the mask by the mean of the window's white pixels (also whitened when that
// mean is light), a black one by the mean of the window's black pixels, darker ones weighing three times.
#pragma once
#include "filtercolorfetcherbase.h"

namespace Image {

class CRGBFilterColorFetcher : public IRGBImageFetcher, public CFilterColorFetcherBase {
public:
    CRGBFilterColorFetcher(const IImage* colorImage, const IImage* mask, const IRegion* region, int colorIndex);
    void Fetch(int y, IRGBImageWriter* writer) override;

    // Means over the window rows [top, bottom) and columns [x0, x1) of rows (indexed from top) and their run lines.
    CRGBColor CalculateBackgroundMeanColor(const CRGBColor* const* rows, const int16_t* const* whiteLines, int count,
        int x0, int x1) const;
    CRGBColor CalculateForegroundMeanColor(const CRGBColor* const* rows, const int16_t* const* blackLines, int count,
        int x0, int x1, int lightness) const;
    // Whether a background pixel whose window mean is this colour becomes white.
    bool DecideBackgroundPixel(const CRGBColor& mean) const;

private:
    LObj::CPtr<IRGBImageReader> colorReader;
    LObj::CPtr<IRLEImageReader> maskReader;
    int colorIndex;
    std::vector<int16_t> whiteLines[7];
    std::vector<int16_t> blackInRegion;
};

} // namespace Image
