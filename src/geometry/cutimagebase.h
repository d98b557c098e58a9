// Common part of the cut fetchers: the source, its own copy of the region, the cut rectangle and the result info.
#pragma once
#include "tesselapi.h"

namespace Image {

class CCutImageBase {
public:
    CCutImageBase(const IImage* image, const IRegion* region);
    ~CCutImageBase();
    CCutImageBase(const CCutImageBase&) = delete;
    CCutImageBase& operator=(const CCutImageBase&) = delete;

    const IImageInfo* GetResultImageInfo() const { return resultImageInfo.Ptr(); }

protected:
    // First row of the strip holding row, and one past its last row.
    int StripBegin(int row) const { return row / rowsPerStrip * rowsPerStrip; }
    int StripEnd(int row) const;

    LObj::CPtr<const IImage> sourceImage;
    int sourceWidth = 0;
    int sourceHeight = 0;
    LObj::CPtr<IRegion> region;
    LObj::CRect cutRect;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultImageInfo;
};

} // namespace Image
