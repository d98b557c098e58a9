// The unsharp mask's row fetcher: every sample pushed away from its blurred value by the amount times their
// difference, unless twice the difference stays below the threshold. The blurred copy is made once, when the
// fetcher is built; amount and threshold are read from the caller's parameters at every fetch. Usual strips.
#pragma once
#include "iunsharpmaskparams.h"
#include "toolset/objectmodel.h"
#include "toolset/pixeltraits.h"

namespace Image {

// One row of samples (channels interleaved): out = s + (s - b) * amount in single precision, clamped and
// truncated; a result that is not finite keeps the source byte.
void UnsharpRow(const uint8_t* source, const uint8_t* blurred, uint8_t* out, int samples, float amount, int threshold);

template <class TColor> class CUnsharpMaskFetcher : public CPixelTraits<TColor>::Fetcher {
public:
    CUnsharpMaskFetcher(const IImage* source, const IUnsharpMaskParams* params);
    void Fetch(int y, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    LObj::CPtr<const IImage> sourceImage;
    LObj::CPtr<IImage> blurredImage;
    LObj::CPtr<const IUnsharpMaskParams> params;
    int rowsPerStrip = 1;
    int width = 0;
    int height = 0;
};

typedef CUnsharpMaskFetcher<CGrayColor> CUnsharpMaskGrayFetcher;
typedef CUnsharpMaskFetcher<CRGBColor> CUnsharpMaskRGBFetcher;
extern template class CUnsharpMaskFetcher<CGrayColor>;
extern template class CUnsharpMaskFetcher<CRGBColor>;

} // namespace Image
