// The whole-image inversion fetcher of gray and RGB images: every row inverted as one run of bytes.
#pragma once
#include "common/rowfetcher.h"
#include "toolset/invertrow.h"

namespace Image {

struct CInversionRow {
    static constexpr const char* File = "fastinversionfetcher";
    static constexpr int RowLine = 46;
    template <class TColor> void operator()(const TColor* source, TColor* out, int width) const
    {
        InvertBytes(reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(out),
            static_cast<int>(sizeof(TColor)) * width);
    }
};

template <class TColor> using CFastInversionFetcher = CRowFetcher<TColor, CInversionRow>;
typedef CFastInversionFetcher<CGrayColor> CFastGrayInversionFetcher;
typedef CFastInversionFetcher<CRGBColor> CFastRGBInversionFetcher;

} // namespace Image
