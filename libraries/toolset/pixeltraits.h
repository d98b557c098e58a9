// What a row template needs to know of a colority, keyed by its colour type: the fetcher, reader and
// writer interfaces, the colour type itself, the colority tag, the bytes of a pixel (gray and RGB) and the
// strip height. A bitonal row is a run line, so its colour type is the line's word, int16_t.
#pragma once
#include <algorithm>
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// Rows per strip for a result row of the given byte size: about 260000 bytes a fetch.
inline int StripRows(int rowBytes) { return std::max(1, 260000 / std::max(1, rowBytes)); }
inline int GrayStripRows(int width) { return StripRows(width); }
inline int RGBStripRows(int width) { return StripRows(3 * width); }
inline int RLEStripRows(int width) { return StripRows(4 * ((width + 3) / 2)); }
// The first row of the strip holding row (row >= 0).
inline int StripBegin(int row, int rowsPerStrip) { return row - row % rowsPerStrip; }

template <class TColor> struct CPixelTraits;

template <> struct CPixelTraits<CGrayColor> {
    using Fetcher = IGrayImageFetcher;
    using Reader = IGrayImageReader;
    using Writer = IGrayImageWriter;
    using Color = CGrayColor;
    static constexpr int Colority = C_Gray;
    static constexpr int Channels = 1;
    static int StripRows(int width) { return GrayStripRows(width); }
};

template <> struct CPixelTraits<CRGBColor> {
    using Fetcher = IRGBImageFetcher;
    using Reader = IRGBImageReader;
    using Writer = IRGBImageWriter;
    using Color = CRGBColor;
    static constexpr int Colority = C_RGB;
    static constexpr int Channels = 3;
    static int StripRows(int width) { return RGBStripRows(width); }
};

template <> struct CPixelTraits<int16_t> {
    using Fetcher = IRLEImageFetcher;
    using Reader = IRLEImageReader;
    using Writer = IRLEImageWriter;
    using Color = int16_t;
    static constexpr int Colority = C_BW;
    static int StripRows(int width) { return RLEStripRows(width); }
};

// The traits of a fetcher, reader or writer type (for deduction only, never called).
CPixelTraits<CGrayColor> PixelTraitsOf(const IGrayImageFetcher*);
CPixelTraits<CRGBColor> PixelTraitsOf(const IRGBImageFetcher*);
CPixelTraits<int16_t> PixelTraitsOf(const IRLEImageFetcher*);
CPixelTraits<CGrayColor> PixelTraitsOf(const IGrayImageReader*);
CPixelTraits<CRGBColor> PixelTraitsOf(const IRGBImageReader*);
CPixelTraits<int16_t> PixelTraitsOf(const IRLEImageReader*);
CPixelTraits<CGrayColor> PixelTraitsOf(const IGrayImageWriter*);
CPixelTraits<CRGBColor> PixelTraitsOf(const IRGBImageWriter*);
CPixelTraits<int16_t> PixelTraitsOf(const IRLEImageWriter*);
template <class T> using TPixelTraitsOf = decltype(PixelTraitsOf(static_cast<const T*>(nullptr)));

} // namespace Image
