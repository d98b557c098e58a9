// A row fetcher that passes the source through outside a region and takes the pixels of a second
// image of the same size inside it; one template for gray and RGB.
#pragma once
#include "simpletransformationbase.h"

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColour>
class CReplaceRegion : public TFetcher, public CSimpleTransformationBase {
public:
    // The region is held itself, not copied; it and the replacement image must fit the source.
    CReplaceRegion(const IImage* source, const IImage* replacement, const IRegion* region);

    void Fetch(int row, TWriter* writer) override;

private:
    LObj::CPtr<const IImage> replacement;
    LObj::CPtr<const IRegion> region;
};

typedef CReplaceRegion<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> CReplaceRegionGray;
typedef CReplaceRegion<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> CReplaceRegionRGB;

extern template class CReplaceRegion<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>;
extern template class CReplaceRegion<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>;

} // namespace Image
