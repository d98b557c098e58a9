// The cut fetcher of gray and RGB images, one template over the pixel type.
#pragma once
#include "cutimagebase.h"

namespace Image {

template <class TColor> class CCutImage : public CPixelTraits<TColor>::Fetcher, public CCutImageBase {
public:
    // fill: the pixel written where the region does not cover the cut rectangle.
    CCutImage(const IImage* image, const IRegion* region, const TColor& fill);
    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    TColor fillValue;
};

using CCutGrayImage = CCutImage<CGrayColor>;
using CCutRGBImage = CCutImage<CRGBColor>;

extern template class CCutImage<CGrayColor>;
extern template class CCutImage<CRGBColor>;

} // namespace Image
