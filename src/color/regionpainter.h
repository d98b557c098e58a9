// The row fetcher of painting with one paint region: each row of the strip asked for gets the region's runs of
// that row in its colour. Bitonal, gray and RGB instances; strips of the usual rows.
#pragma once
#include "paintrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TColor> class CRegionPainter : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    CRegionPainter(const IImage* source, const IPaintRegion* item);

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    LObj::CPtr<const IPaintRegion> item;
    CBitonalPaintRoom room;
};

extern template class CRegionPainter<int16_t>;
extern template class CRegionPainter<CGrayColor>;
extern template class CRegionPainter<CRGBColor>;

} // namespace Image
