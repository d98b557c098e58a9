// The whole-image inversion fetcher of gray and RGB images: every row inverted as one run of bytes.
#pragma once
#include "toolset/invertrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TColor>
class CFastInversionFetcher : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    explicit CFastInversionFetcher(const IImage* source) : CSimpleTransformationBase(source)
    {
        rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
    }

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        FetchStrip(row, writer, "fastinversionfetcher", 46, [this](const TColor* source, TColor* out, int) {
            InvertBytes(reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(out),
                static_cast<int>(sizeof(TColor)) * width);
        });
    }
};

typedef CFastInversionFetcher<CGrayColor> CFastGrayInversionFetcher;
typedef CFastInversionFetcher<CRGBColor> CFastRGBInversionFetcher;

} // namespace Image
