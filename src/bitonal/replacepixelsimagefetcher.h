// The row fetcher of the bitonal pixel replacement: inside the rectangles of each paint region, the selected
// mask runs (black, or white when not useBlack), widened by the region's expansion and clipped to the
// rectangle, take the region's colour; later regions paint over earlier ones. Strips of the usual rows.
#pragma once
#include "algorithms/sweepline.h"
#include <vector>
#include "toolset/objectmodel.h"

namespace Image {

// One rectangle of one paint region, clipped to the image; the expansion is kept to at most the width.
struct CReplaceRegionRect {
    LObj::CRect Rect;
    CRGBColor Colour;    // the paint region's colour: blue, green, red
    uint8_t InkDensity;  // and its ink density, for gray images
    int Expansion;
    int ItemIndex;
};

// The rectangles of every item, in item order and then rectangle order; null regions are an internal error.
LObj::CArray<CReplaceRegionRect> CollectRegionRects(const IPaintRegions* regions, int width, int height);

template <class TColor> struct CPaintValue;
template <> struct CPaintValue<CGrayColor> {
    static CGrayColor Of(const CReplaceRegionRect& r) { return CGrayColor{r.InkDensity}; }
};
template <> struct CPaintValue<CRGBColor> {
    static CRGBColor Of(const CReplaceRegionRect& r) { return r.Colour; }
};

template <class TReader, class TWriter, class TFetcher, class TColor>
class CReplacePixelsImageFetcher : public TFetcher {
public:
    CReplacePixelsImageFetcher(const IImage* source, const IImage* mask, const IPaintRegions* regions, bool useBlack);
    void Fetch(int y, TWriter* writer) override;
    // The source row unchanged, then both rows given back.
    void CopySourceRow(int row, TWriter* writer);

private:
    void ReplaceRow(int row, TSweepLineChange change, TWriter* writer);

    LObj::CPtr<const IImage> sourceImage;
    LObj::CPtr<const IImage> maskImage;
    LObj::CPtr<TReader> sourceReader;
    int width = 0;
    int height = 0;
    LObj::CPtr<IRLEImageReader> maskReader;
    int rowsPerStrip = 1;
    bool useBlack = true;
    LObj::CArray<CReplaceRegionRect> activeRects;
    CSweepLine<CReplaceRegionRect> sweepLine;
    std::vector<int16_t> rowBuffer;
};

typedef CReplacePixelsImageFetcher<IGrayImageReader, IGrayImageWriter, IGrayImageFetcher, CGrayColor>
    CReplacePixelsGrayImageFetcher;
typedef CReplacePixelsImageFetcher<IRGBImageReader, IRGBImageWriter, IRGBImageFetcher, CRGBColor>
    CReplacePixelsRGBImageFetcher;

extern template class CReplacePixelsImageFetcher<IGrayImageReader, IGrayImageWriter, IGrayImageFetcher, CGrayColor>;
extern template class CReplacePixelsImageFetcher<IRGBImageReader, IRGBImageWriter, IRGBImageFetcher, CRGBColor>;

} // namespace Image
