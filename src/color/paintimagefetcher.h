// The row fetcher of painting with several paint regions: a sweep line follows the regions' bounding rectangles
// down the image, so that each row asks only the regions crossing it for their runs, painted in list order.
// A strip above the sweep's row starts it over from row 0. Bitonal, gray and RGB instances; strips of the usual rows.
#pragma once
#include "algorithms/sweepline.h"
#include "paintrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// A paint region on the sweep line: its bounding rectangle from row 0 down, the item and its place in the list.
struct CPaintItem {
    LObj::CRect Rect;
    const IPaintRegion* Item;
    int Index;
};

template <class TColor> class CPaintImageFetcher : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    CPaintImageFetcher(const IImage* source, const IPaintRegions* paintRegions);

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    void CopySourceRow(int y, typename CPixelTraits<TColor>::Writer* writer);
    void PaintRow(int y, typename CPixelTraits<TColor>::Writer* writer);

    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    LObj::CPtr<const IPaintRegions> paintRegions;
    LObj::CArray<CPaintItem> active;
    CSweepLine<CPaintItem> sweepLine;
    CBitonalPaintRoom room;
    std::vector<int16_t> workLines[2];
};

extern template class CPaintImageFetcher<int16_t>;
extern template class CPaintImageFetcher<CGrayColor>;
extern template class CPaintImageFetcher<CRGBColor>;

} // namespace Image
