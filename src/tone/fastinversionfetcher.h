// The whole-image inversion fetcher of gray and RGB images: every row inverted as one run of bytes, and
// rows lying one after another on both sides as one run together.
#pragma once
#include "common/rowfetcher.h"
#include "toolset/invertrow.h"

namespace Image {

struct CInversionRow {
    static constexpr const char* File = "fastinversionfetcher";
    static constexpr int RowLine = 46;
    void Bytes(const uint8_t* source, uint8_t* out, int count) const { InvertBytes(source, out, count); }
};

template <class TColor> using CFastInversionFetcher = CRowFetcher<TColor, CInversionRow>;
typedef CFastInversionFetcher<CGrayColor> CFastGrayInversionFetcher;
typedef CFastInversionFetcher<CRGBColor> CFastRGBInversionFetcher;

} // namespace Image
