// The cut fetcher of gray and RGB images, one template over the pixel type.
#pragma once
#include "cutimagebase.h"

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColor>
class CCutImage : public TFetcher, public CCutImageBase {
public:
    // fill: the pixel written where the region does not cover the cut rectangle.
    CCutImage(const IImage* image, const IRegion* region, const TColor& fill);
    void Fetch(int row, TWriter* writer) override;

private:
    void CutRow(const TColor* source, const int16_t* regionLine, TColor* out) const;

    TColor fillValue;
};

using CCutGrayImage = CCutImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>;
using CCutRGBImage = CCutImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>;

extern template class CCutImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>;
extern template class CCutImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>;

} // namespace Image
