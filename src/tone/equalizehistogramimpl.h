// The fetchers of histogram equalization: the table is built from the whole source when the fetcher is made;
// gray bytes map through it, RGB pixels keep hue and saturation and take the mapped lightness.
#pragma once
#include <cstdint>
#include <vector>
#include "toolset/objectmodel.h"
#include "toolset/pixeltraits.h"

namespace Image {

// table[i] = floor((255 c_i + floor(N / 2)) / N) for the cumulative counts c_i; N = 0 maps every value to itself.
std::vector<uint8_t> EqualizationTable(const int64_t histogram[256]);

class CEqualizeHistogramImplBase {
public:
    explicit CEqualizeHistogramImplBase(const IImage* image);

protected:
    LObj::CPtr<const IImage> sourceImage;
    int width = 0;
    int height = 0;
};

template <class TColor>
class CEqualizeHistogramImpl : public CPixelTraits<TColor>::Fetcher, public CEqualizeHistogramImplBase {
public:
    explicit CEqualizeHistogramImpl(const IImage* image);
    void Fetch(int y, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    int rowsPerStrip = 1;
    std::vector<int64_t> histogram;
    std::vector<uint8_t> table;
};

typedef CEqualizeHistogramImpl<CGrayColor> CEqualizeHistogramGrayImpl;
typedef CEqualizeHistogramImpl<CRGBColor> CEqualizeHistogramRGBImpl;

extern template class CEqualizeHistogramImpl<CGrayColor>;
extern template class CEqualizeHistogramImpl<CRGBColor>;

} // namespace Image
