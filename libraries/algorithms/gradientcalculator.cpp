// The gradient calculator: three source rows per result row, each result row counted once it is made.
#include "gradientcalculator.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Sobel differences: gx compares the left column with the right, gy the upper row with the lower.
// The centre pixel has weight 0 in both, so it is no parameter. Columns of 0 on the left and 80 on
// the right give gx = -320, gy = 0 and the result 40.
inline int Magnitude(int a0, int a1, int a2, int b0, int b2, int c0, int c1, int c2)
{
    const int gx = (a0 + 2 * b0 + c0) - (a2 + 2 * b2 + c2);
    const int gy = (a0 + 2 * a1 + a2) - (c0 + 2 * c1 + c2);
    // At most (1020 + 1020) / 8 = 255.
    return (std::abs(gx) + std::abs(gy)) / 8;
}

// Column x with its neighbours clamped to the row.
inline uint8_t PixelAt(const uint8_t* a, const uint8_t* b, const uint8_t* c, int x, int width)
{
    // At an edge the pixel's own column stands in for the missing neighbour, which also holds for
    // a row one pixel wide.
    const int l = x > 0 ? x - 1 : 0;
    const int r = x + 1 < width ? x + 1 : width - 1;
    return static_cast<uint8_t>(Magnitude(a[l], a[x], a[r], b[l], b[r], c[l], c[x], c[r]));
}

// SSE2 has no 16-bit absolute value; the larger of v and -v serves, as the differences stay within
// ±1020.
inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Eight results from the 16-bit columns at x - 1, x, x + 1 of the three rows.
inline __m128i Lanes(__m128i a0, __m128i a1, __m128i a2, __m128i b0, __m128i b2, __m128i c0, __m128i c1, __m128i c2)
{
    // Each weighted sum is at most 4·255 = 1020 and the total at most 2040, so 16-bit lanes do not
    // overflow.
    const __m128i left = _mm_add_epi16(_mm_add_epi16(a0, c0), _mm_add_epi16(b0, b0));
    const __m128i right = _mm_add_epi16(_mm_add_epi16(a2, c2), _mm_add_epi16(b2, b2));
    const __m128i up = _mm_add_epi16(_mm_add_epi16(a0, a2), _mm_add_epi16(a1, a1));
    const __m128i down = _mm_add_epi16(_mm_add_epi16(c0, c2), _mm_add_epi16(c1, c1));
    const __m128i sum = _mm_add_epi16(Abs16(_mm_sub_epi16(left, right)), Abs16(_mm_sub_epi16(up, down)));
    // The sum is not negative, so this shift equals the division by 8 in Magnitude.
    return _mm_srli_epi16(sum, 3);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Sixteen results at x .. x + 15; reads x - 1 .. x + 16.
inline void SixteenAt(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int x)
{
    const __m128i z = _mm_setzero_si128();
    // Unaligned loads are needed, since the three start one byte apart. Row b's middle column is
    // not loaded because its weight is 0.
    const __m128i a0 = Load(a + x - 1), a1 = Load(a + x), a2 = Load(a + x + 1);
    const __m128i b0 = Load(b + x - 1), b2 = Load(b + x + 1);
    const __m128i c0 = Load(c + x - 1), c1 = Load(c + x), c2 = Load(c + x + 1);
    const __m128i low = Lanes(_mm_unpacklo_epi8(a0, z), _mm_unpacklo_epi8(a1, z), _mm_unpacklo_epi8(a2, z),
        _mm_unpacklo_epi8(b0, z), _mm_unpacklo_epi8(b2, z), _mm_unpacklo_epi8(c0, z), _mm_unpacklo_epi8(c1, z),
        _mm_unpacklo_epi8(c2, z));
    const __m128i high = Lanes(_mm_unpackhi_epi8(a0, z), _mm_unpackhi_epi8(a1, z), _mm_unpackhi_epi8(a2, z),
        _mm_unpackhi_epi8(b0, z), _mm_unpackhi_epi8(b2, z), _mm_unpackhi_epi8(c0, z), _mm_unpackhi_epi8(c1, z),
        _mm_unpackhi_epi8(c2, z));
    // Low and high halves are packed back in pixel order; results are at most 255, so the pack
    // changes no value.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
}

// Four tables taken in turn, so that runs of one value do not wait on the same counter; summed at the end.
class CCounts {
public:
    CCounts() { std::memset(counts, 0, sizeof(counts)); }

    // Table 0 uses counters 0 and 1, table 1 uses counters 2 and 3; Store relies on this pairing.
    // An empty range adds nothing.
    void Add(const uint8_t* values, int begin, int end, int table)
    {
        uint32_t* t0 = counts[2 * table];
        uint32_t* t1 = counts[2 * table + 1];
        int x = begin;
        for (; x + 2 <= end; x += 2) {
            ++t0[values[x]];
            ++t1[values[x + 1]];
        }
        if (x < end) {
            ++t0[values[x]];
        }
    }

    void Store(unsigned int inside[256], unsigned int outside[256]) const
    {
        for (int v = 0; v < 256; ++v) {
            inside[v] = counts[0][v] + counts[1][v];
            outside[v] = counts[2][v] + counts[3][v];
        }
    }

private:
    uint32_t counts[4][256];
};

} // namespace

// Takes a gray image and settles the rectangle whose pixels are counted apart. The size is not
// checked here; Calculate needs at least one row and one column.
CGradientCalculator::CGradientCalculator(const IImage* image, const LObj::CRect* rect) : source(image)
{
    if (CheckedPointer(image)->GetColority() != C_Gray) {
        LObj::GenerateInternalError("gradientcalculator", 96);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = CheckedPointer(info.Ptr())->GetWidth();
    height = info->GetHeight();
    const LObj::CRect given = rect != nullptr ? *rect : LObj::CRect();
    // A null or all-zero rectangle means the default: a tenth cut off each side, but at least one
    // pixel. An image of 100 x 50 gets 10, 5, 90, 45, with right and bottom exclusive.
    if (given.left == 0 && given.top == 0 && given.right == 0 && given.bottom == 0) {
        rectangle.left = std::max(width / 10, 1);
        rectangle.top = std::max(height / 10, 1);
        rectangle.right = width - rectangle.left;
        rectangle.bottom = height - rectangle.top;
    } else {
        // Kept as given, even if it reaches beyond the image; Calculate clips it when counting.
        rectangle = given;
    }
    // CalculateRowWide needs at least 18 columns, because its last step starts at width - 17 and
    // reads one column to the left. This limit must not drop below that.
    wide = width >= 32;
}

void CGradientCalculator::CalculateRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        out[x] = PixelAt(a, b, c, x, width);
    }
}

void CGradientCalculator::CalculateRowWide(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out,
    int width)
{
    // The first and last columns lack a neighbour, so they go through the clamping scalar code.
    out[0] = PixelAt(a, b, c, 0, width);
    int x = 1;
    // A step reads up to column x + 16, which the condition keeps inside the row.
    for (; x + 17 <= width; x += 16) {
        SixteenAt(a, b, c, out, x);
    }
    // The last step overlaps the one before it rather than going past the row.
    if (x < width - 1) {
        // With a width of 40 the loop does columns 1..32 and this step 23..38. Columns done twice
        // get the same values, since they depend on the source rows alone; out must therefore not
        // be one of those rows.
        SixteenAt(a, b, c, out, width - 17);
    }
    out[width - 1] = PixelAt(a, b, c, width - 1, width);
}

void CGradientCalculator::Calculate(LObj::CPtr<IImage>& result, unsigned int inside[256], unsigned int outside[256])
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> target = services->CreateWritableGrayImage(source->GetImageInfo().Ptr(), 16);
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(source.Ptr());
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target.Ptr());
    std::memset(inside, 0, 256 * sizeof(unsigned int));
    std::memset(outside, 0, 256 * sizeof(unsigned int));
    CCounts counts;
    // Rows y - 1, y and y + 1 are held; row y - 1 goes back once result row y is done.
    const auto line = [&](int y) { return reinterpret_cast<const uint8_t*>(reader->GetLine(y)); };
    // Row 0 serves as its own upper neighbour, the vertical counterpart of the clamping in
    // PixelAt.
    const uint8_t* above = line(0);
    const uint8_t* at = above;
    const uint8_t* below = height > 1 ? line(1) : at;
    const int left = std::max(0, std::min(rectangle.left, width));
    // Keeping right at or beyond left makes the three ranges below cover each column once. A
    // rectangle from -5 to 120 on a width of 100 becomes 0..100.
    const int right = std::max(left, std::min(rectangle.right, width));
    for (int y = 0; y < height; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        if (wide) {
            CalculateRowWide(above, at, below, out, width);
        } else {
            CalculateRow(above, at, below, out, width);
        }
        // Each result pixel is counted once, as inside or outside, so the two histograms together
        // sum to width times height.
        if (y >= rectangle.top && y < rectangle.bottom && left < right) {
            counts.Add(out, 0, left, 1);
            counts.Add(out, left, right, 0);
            counts.Add(out, right, width, 1);
        } else {
            counts.Add(out, 0, width, 1);
        }
        // Released after counting, as the counts are read from this buffer.
        writer->ReleaseLine(y);
        if (y > 0) {
            reader->ReleaseLine(y - 1);
        }
        // The window slides down by moving pointers, so each source row is fetched once. When no
        // further row exists, below keeps pointing at the last row, which then acts as its own
        // lower neighbour.
        above = at;
        at = below;
        if (y + 2 < height) {
            below = line(y + 2);
        }
    }
    // The loop releases rows up to height - 2, so the last one is still held here.
    reader->ReleaseLine(height - 1);
    counts.Store(inside, outside);
    // The caller's result is replaced only now, with the complete image.
    result = target;
}

void CalculateGradientImage(LObj::CPtr<IImage>& result, const IImage* image, const LObj::CRect* rectangle,
    unsigned int insideHistogram[256], unsigned int outsideHistogram[256])
{
    if (CheckedPointer(image)->GetColority() != C_Gray) {
        LObj::GenerateInternalError("gradienthelper", 23);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // From 3 x 3 upward the default rectangle is not empty: at exactly that size it holds the
    // middle pixel.
    if (CheckedPointer(info.Ptr())->GetWidth() < 3 || info->GetHeight() < 3) {
        LObj::GenerateInternalError("gradienthelper", 27);
    }
    CGradientCalculator calculator(image, rectangle);
    calculator.Calculate(result, insideHistogram, outsideHistogram);
}

} // namespace Image
