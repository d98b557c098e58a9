// The equalization fetchers. RGB goes through the integer HSL of colour suppression.
#include "equalizehistogramimpl.h"
#include "color/huechroma.h"

namespace Image {

namespace {

// Equalizes an image in two passes: the constructor counts the whole source and builds a lookup
// table, and Fetch later maps rows through it. Overloads of Count and Map let one template serve
// both colour types, gray by its stored value and RGB by its lightness. Both RGB overloads take
// lightness from this one function, so the value counted is the same value looked up.
inline int LightnessOf(const CRGBColor& pixel, int32_t& maxPlusMin, int32_t& chroma, uint8_t& hue)
{
    ConvertRGBToHueChroma(&pixel.Blue, maxPlusMin, chroma, hue);
    // Two bytes add up to at most 510, so the half stays within the 256 bins.
    return maxPlusMin / 2;
}

void Count(const CGrayColor* row, int width, int64_t* histogram)
{
    for (int x = 0; x < width; ++x) {
        ++histogram[row[x].Value];
    }
}

void Count(const CRGBColor* row, int width, int64_t* histogram)
{
    for (int x = 0; x < width; ++x) {
        int32_t m, c;
        uint8_t hue;
        ++histogram[LightnessOf(row[x], m, c, hue)];
    }
}

void Map(const CGrayColor* from, CGrayColor* to, int width, const uint8_t* table)
{
    for (int x = 0; x < width; ++x) {
        to[x].Value = table[from[x].Value];
    }
}

void Map(const CRGBColor* from, CRGBColor* to, int width, const uint8_t* table)
{
    for (int x = 0; x < width; ++x) {
        int32_t m, c;
        uint8_t hue;
        const int lightness = LightnessOf(from[x], m, c, hue);
        // Only lightness goes through the table; hue and saturation are those of the source pixel.
        const uint8_t hsl[3] = {hue, static_cast<uint8_t>(SaturationOf(m, c)), table[lightness]};
        ConvertHSLToRGBQ15(hsl, &to[x].Blue);
    }
}

} // namespace

// Each value maps to its cumulative share of the pixels, scaled to 255 and rounded by the added
// half total. One pixel at 10 and three at 20 give 257 / 4 = 64 and 1022 / 4 = 255. The products
// need 64 bits: 255 times the count passes the 32-bit signed range above about 8.4 million pixels.
std::vector<uint8_t> EqualizationTable(const int64_t histogram[256])
{
    std::vector<uint8_t> table(256);
    int64_t total = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
    }
    int64_t cumulative = 0;
    for (int i = 0; i < 256; ++i) {
        cumulative += histogram[i];
        // No pixel at all would divide by zero: every value stays itself.
        table[i] = static_cast<uint8_t>(total == 0 ? i : (255 * cumulative + total / 2) / total);
    }
    return table;
}

// The image is held because Fetch opens a reader on it long after construction. Width and height
// are set here, before the derived class works out its strip size from width.
CEqualizeHistogramImplBase::CEqualizeHistogramImplBase(const IImage* image) : sourceImage(image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("equalizehistogramimpl", 31);
        return;
    }
    if (image->GetColority() != C_Gray && image->GetColority() != C_RGB) {
        LObj::GenerateInternalError("equalizehistogramimpl", 33);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
}

template <class TColor>
CEqualizeHistogramImpl<TColor>::CEqualizeHistogramImpl(const IImage* image)
    : CEqualizeHistogramImplBase(image), rowsPerStrip(CPixelTraits<TColor>::StripRows(width)), histogram(256, 0)
{
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    GetImageReader(image, reader);
    // The full pass cannot be put off until the first fetch of a strip: each table entry depends
    // on the total over all rows.
    for (int y = 0; y < height; ++y) {
        Count(reader->GetLine(y), width, histogram.data());
        reader->ReleaseLine(y);
    }
    table = EqualizationTable(histogram.data());
}

template <class TColor> void CEqualizeHistogramImpl<TColor>::Fetch(int y, typename CPixelTraits<TColor>::Writer* writer)
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("equalizehistogramimpl", 72);
        return;
    }
    // A request for any row fills the whole strip around it. With 16 rows a strip and height 40,
    // row 37 gives first 32 and end 40, cut short by the image's bottom.
    const int first = y / rowsPerStrip * rowsPerStrip;
    const int end = std::min(height, first + rowsPerStrip);
    if (first >= end) {
        LObj::GenerateInternalError("equalizehistogramimpl", 76);
        return;
    }
    // Opened anew for each call, so fetches share no reader; the table they do share is only read.
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    GetImageReader(sourceImage.Ptr(), reader);
    CheckedPointer(writer);
    for (int row = first; row < end; ++row) {
        TColor* to = writer->GetLineBuffer(row);
        Map(reader->GetLine(row), to, width, table.data());
        reader->ReleaseLine(row);
        writer->ReleaseLine(row);
    }
}

// The member templates are defined in this file, so the colour types in use are instantiated here.
template class CEqualizeHistogramImpl<CGrayColor>;
template class CEqualizeHistogramImpl<CRGBColor>;

} // namespace Image
