// A row fetcher that passes the source through outside a region and takes the pixels of a second
// image of the same size inside it; one template for gray and RGB, and the bitonal fetcher on runs.
#pragma once
#include "simpletransformationbase.h"

namespace Image {

template <class TColor> class CReplaceRegion : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    // The region is held itself, not copied; it and the replacement image must fit the source.
    CReplaceRegion(const IImage* source, const IImage* replacement, const IRegion* region);

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    LObj::CPtr<const IImage> replacement;
    LObj::CPtr<const IRegion> region;
};

typedef CReplaceRegion<CGrayColor> CReplaceRegionGray;
typedef CReplaceRegion<CRGBColor> CReplaceRegionRGB;

extern template class CReplaceRegion<CGrayColor>;
extern template class CReplaceRegion<CRGBColor>;

// Bitonal: (replacement AND region) OR (source AND NOT region), line by line on the runs.
class CReplaceRegionRLE : public IRLEImageFetcher, public CSimpleTransformationBase {
public:
    CReplaceRegionRLE(const IImage* source, const IImage* replacement, const IRegion* region);

    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> replacement;
    LObj::CPtr<const IRegion> region;
};

} // namespace Image
