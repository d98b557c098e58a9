// The common base of the simple row fetchers, the strip rule, and the region-or-whole-image helper.
#pragma once
#include <algorithm>
#include "objectmodel.h"

namespace Image {

// Rows per strip for a result row of the given byte size: about 260000 bytes a fetch.
inline int StripRows(int rowBytes) { return std::max(1, 260000 / std::max(1, rowBytes)); }
inline int GrayStripRows(int width) { return StripRows(width); }
inline int RGBStripRows(int width) { return StripRows(3 * width); }
inline int RLEStripRows(int width) { return StripRows(4 * ((width + 3) / 2)); }

// Non-polymorphic member base: the source, its size, the strip height (set by the derived fetcher)
// and an editable copy of the source's info for the result image.
class CSimpleTransformationBase {
public:
    explicit CSimpleTransformationBase(const IImage* source);
    ~CSimpleTransformationBase();
    CSimpleTransformationBase(const CSimpleTransformationBase&) = delete;
    CSimpleTransformationBase& operator=(const CSimpleTransformationBase&) = delete;

    // First and one-past-last row of the strip holding row.
    int StripBegin(int row) const { return row - row % rowsPerStrip; }
    int StripEnd(int row) const { return std::min(height, StripBegin(row) + rowsPerStrip); }
    // The fetcher's own copy of the source's info, for the result image.
    const IImageInfo* GetResultImageInfo() const { return imageInfo.Ptr(); }

protected:
    LObj::CPtr<const IImage> source;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> imageInfo;
};

LObj::CPtr<IRegion> GetRegionOrWholeImage(const IRegion* region, const LObj::CRect& rect);
void GetRegionOrWholeImage(LObj::CPtr<IRegion>& result, IRegion* region, const LObj::CRect* rect);

} // namespace Image
