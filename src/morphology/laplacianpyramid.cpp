// The Laplacian pyramid: construction (table, padding, reductions, then the expansions of the detail levels,
// drawing one dither offset per line in that order), level arithmetic, amplification and collapse.
#include "laplacianpyramid.h"
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <crt/crt.h>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// The scalar counterpart of the saturating pack: the row tails and the gain table need the same
// limits as the vector code, or a pixel's value would depend on its column.
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

// out = clamp(a + sign·b + bias), sixteen values a step in 16-bit lanes, the pack saturating to 0 ... 255.
template <int Sign> void CombineRow(uint8_t* out, const uint8_t* a, const uint8_t* b, int n)
{
    // A difference is stored about 127, and the sum takes that 127 off again. With a = 100 and b =
    // 90 the subtraction stores 137, and 90 + 137 - 127 gives back 100. Differences outside -127
    // ... 128 are clamped and cannot be recovered.
    const int bias = Sign > 0 ? -127 : 127;
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(static_cast<short>(bias));
    int x = 0;
    // Before the pack a lane holds -128 ... 383, well inside a signed 16-bit value, so the
    // saturation sees the true result. The loads and stores are the unaligned kind, as nothing
    // here fixes the alignment of a row.
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const auto half = [&](__m128i pa, __m128i pb) {
            const __m128i sum = Sign > 0 ? _mm_add_epi16(pa, pb) : _mm_sub_epi16(pa, pb);
            return _mm_add_epi16(sum, offset);
        };
        const __m128i low = half(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i high = half(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    // The last n % 16 pixels, or the whole row when it is narrower than 16.
    for (; x < n; ++x) {
        out[x] = Clamp(a[x] + Sign * b[x] + bias);
    }
}

// A new gray image of the size, with the info's metadata and the resolution.
LObj::CPtr<IImage> NewLevel(const IImageInfo* info, int width, int height, int resolution)
{
    return CreateEmptyGrayImage(info, CSize(width, height), resolution);
}

// Rows of a writable gray image, held while the object lives.
class CRows {
public:
    // The class has no destructor of its own that releases rows: whoever takes a row through the
    // index must pass the same y to Release when done with it.
    explicit CRows(IImage* image) : writer(GetGrayWriter(image)) {}
    uint8_t* operator[](int y) { return reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)); }
    void Release(int y) { writer->ReleaseLine(y); }

private:
    LObj::CPtr<IGrayImageWriter> writer;
};

// Applies f(out, a, b, width) row by row into a writable copy of a.
template <class F> LObj::CPtr<IImage> Combine(const IImage* a, const IImage* b, const F& f)
{
    const LObj::CPtr<IImageInfo> ai = CheckedPointer(a)->GetImageInfo();
    const LObj::CPtr<IImageInfo> bi = CheckedPointer(b)->GetImageInfo();
    if (ai->GetWidth() != bi->GetWidth()) {
        LObj::GenerateInternalError("laplacianpyramid", 488);
    }
    if (ai->GetHeight() != bi->GetHeight()) {
        LObj::GenerateInternalError("laplacianpyramid", 489);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // The copy supplies an image of a's size to write into. Its rows are all overwritten below,
    // while a is read through its own reader, so neither operand changes.
    LObj::CPtr<IImage> result = services->CreateWritableCopy(a, 4);
    const LObj::CPtr<IGrayImageReader> ar = GetGrayReader(a);
    const LObj::CPtr<IGrayImageReader> br = GetGrayReader(b);
    CRows out(result.Ptr());
    const int width = ai->GetWidth();
    const int height = ai->GetHeight();
    for (int y = 0; y < height; ++y) {
        f(out[y], reinterpret_cast<const uint8_t*>(ar->GetLine(y)), reinterpret_cast<const uint8_t*>(br->GetLine(y)), width);
        ar->ReleaseLine(y);
        br->ReleaseLine(y);
        out.Release(y);
    }
    return result;
}

} // namespace

// The order of the steps is part of the result: the table, the reductions and the expansions all
// draw from one generator, so moving or adding a draw changes the pixels of the levels built after
// it.
CLaplacianPyramid::CLaplacianPyramid(const IImage* image, int levels)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("laplacianpyramid", 86);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("laplacianpyramid", 87);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    const int m = std::min(width, height);
    int k = 0;
    // Finds the least k with 2^k not below the smaller side: 100 gives 7, which allows up to 6
    // levels. The limit of 31 keeps the shift from leaving the int range.
    while (k < 31 && (1 << k) < m) {
        ++k;
    }
    if (levels < 1) {
        LObj::GenerateInternalError("laplacianpyramid", 95);
    }
    // With at most k - 1 levels the smaller side, once padded, still has 2 pixels at the coarsest
    // level. The last reduction then starts from 4 and the first expansion from 2, the shortest
    // lines those filters accept.
    if (levels > k - 1) {
        LObj::GenerateInternalError("laplacianpyramid", 96);
    }
    levelCount = levels;
    crt_srand(0);
    // Rounds up to a multiple of 2^levels, so that each halving starts from an even size. A width
    // of 100 with 3 levels gives (99 + 8) >> 3 = 13, then 104; a width of 96 stays 96.
    const int paddedWidth = ((width - 1 + (1 << levels)) >> levels) << levels;
    const int paddedHeight = ((height - 1 + (1 << levels)) >> levels) << levels;
    // A line starts reading at an offset of 0 ... 255, so the longest line needs 255 entries
    // beyond its own length.
    dither.resize(static_cast<size_t>(std::max(paddedWidth, paddedHeight)) + 255);
    for (uint8_t& entry : dither) {
        // Values stay below the divisor 32, so a flat area survives the filter: (32 * v + d) >> 5
        // is v for any d from 0 to 31. The expansion halves d to stay below its divisor 16 in the
        // same way.
        entry = static_cast<uint8_t>(crt_rand() & 31);
    }
    gaussian.push_back(PadImageToPyramidSize(width, height, levels, image));
    for (int l = 1; l <= levels; ++l) {
        gaussian.push_back(Reduce(gaussian[l - 1].Ptr()));
    }
    // The stored detail is measured against the expansion of the next Gaussian level, the same
    // prediction Collapse forms before it adds the detail back. Both operands have the size of
    // level l, which SubtractLevels insists on.
    for (int l = 0; l < levels; ++l) {
        detail.push_back(SubtractLevels(gaussian[l].Ptr(), Expand(gaussian[l + 1].Ptr()).Ptr()));
    }
}

// Output x / 2 is centred on sample x. Beyond either end the line is mirrored about its end
// sample, which folds the outer weights inwards: 14, 16, 2 at the start and 1, 8, 15, 8 at the
// end. These two outputs round with a fixed 16 and take no dither.
void CLaplacianPyramid::ReduceLine(uint8_t* out, const uint8_t* in, int n, const uint8_t* d)
{
    if (n < 4) {
        LObj::GenerateInternalError("laplacianpyramid", 312); // the end taps would read outside the line
    }
    out[0] = static_cast<uint8_t>((14 * in[0] + 16 * in[1] + 2 * in[2] + 16) >> 5);
    // Eight outputs a step: the even and odd samples apart as the low and high bytes of 16-bit lanes
    // (sums at most 8191).
    int x = 2;
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i fourteen = _mm_set1_epi16(14);
    // The furthest load ends at in[x + 17], and the condition keeps that within in[n - 1]. With n
    // = 20 the single step at x = 2 reads up to in[19] exactly; a looser bound would read past the
    // line.
    for (; x + 14 <= n - 4; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x - 2));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 2));
        // Just the dither bytes at even positions count, d[x], d[x + 2] and so on, matching the
        // d[x] of the scalar loop.
        const __m128i offsets = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)), low);
        __m128i sum = _mm_add_epi16(_mm_and_si128(a, low), _mm_and_si128(c, low));
        // The high bytes of a and b are the neighbours x - 1 and x + 1 of each centre; the shift
        // by 3 is their weight 8.
        sum = _mm_add_epi16(sum, _mm_slli_epi16(_mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)), 3));
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_and_si128(b, low), fourteen));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, offsets), 5);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x / 2), _mm_packus_epi16(sum, sum));
    }
    // Finishes the inner outputs with the same formula and stops at x = n - 2, whose right
    // neighbour x + 2 would lie outside the line.
    for (; x <= n - 4; x += 2) {
        out[x / 2] = static_cast<uint8_t>(
            (in[x - 2] + 8 * in[x - 1] + 14 * in[x] + 8 * in[x + 1] + in[x + 2] + d[x]) >> 5);
    }
    out[(n - 2) / 2] = static_cast<uint8_t>((in[n - 4] + 8 * in[n - 3] + 15 * in[n - 2] + 8 * in[n - 1] + 16) >> 5);
}

// Uses the reduction's weights doubled and split by position: even outputs take 1, 14, 1 over 16,
// odd ones 8 and 8 over 16, which is a rounded average. Only inner even outputs are dithered.
void CLaplacianPyramid::ExpandLine(uint8_t* out, const uint8_t* in, int n, const uint8_t* d)
{
    const int m = n / 2;
    if (m < 2) {
        LObj::GenerateInternalError("laplacianpyramid", 361); // the end taps would read outside the line
    }
    out[0] = static_cast<uint8_t>((14 * in[0] + 2 * in[1] + 8) >> 4);
    out[1] = static_cast<uint8_t>((in[0] + in[1] + 1) >> 1);
    // Eight inputs a step: even outputs in 16-bit lanes (at most 4095), odd ones the bytes' rounded average,
    // the two interleaved; the even dither bytes taken from their 16-bit lanes.
    int i = 1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourteen = _mm_set1_epi16(14);
    const __m128i low = _mm_set1_epi16(0x00FF);
    // The load of next ends at in[i + 8], so i + 8 may reach m - 1 but not pass it.
    for (; i + 8 <= m - 1; i += 8) {
        const __m128i before = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i - 1));
        const __m128i here = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i + 1));
        // The shift halves the dither to 0 ... 15, as the divisor here is 16.
        const __m128i offsets = _mm_srli_epi16(
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * i)), low), 1);
        __m128i even = _mm_add_epi16(_mm_unpacklo_epi8(before, zero), _mm_unpacklo_epi8(next, zero));
        even = _mm_add_epi16(even, _mm_mullo_epi16(_mm_unpacklo_epi8(here, zero), fourteen));
        even = _mm_srli_epi16(_mm_add_epi16(even, offsets), 4);
        const __m128i odd = _mm_avg_epu8(here, next);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(_mm_packus_epi16(even, zero), odd));
    }
    for (; i <= m - 2; ++i) {
        out[2 * i] = static_cast<uint8_t>((in[i - 1] + 14 * in[i] + in[i + 1] + (d[2 * i] >> 1)) >> 4);
        out[2 * i + 1] = static_cast<uint8_t>((in[i] + in[i + 1] + 1) >> 1);
    }
    // Mirroring the doubled line about its last position brings in[m - 1] back as its own right
    // neighbour: the weight 14 becomes 15, and the final average is the sample itself.
    out[n - 2] = static_cast<uint8_t>((in[m - 2] + 15 * in[m - 1] + 8) >> 4);
    out[n - 1] = in[m - 1];
}

// Filters the rows into a half-width image first, then its columns. It draws h offsets for the
// rows and then w / 2 for the columns; swapping the passes would change both the draws and the
// rounding.
LObj::CPtr<IImage> CLaplacianPyramid::Reduce(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    if (w % 2 != 0) {
        LObj::GenerateInternalError("laplacianpyramid", 334);
    }
    if (h % 2 != 0) {
        LObj::GenerateInternalError("laplacianpyramid", 335);
    }
    const int resolution = GetResolution(info.Ptr()) / 2;
    LObj::CPtr<IImage> rows = NewLevel(info.Ptr(), w / 2, h, resolution);
    {
        // The block ends this reader and writer before the half-width image is opened again for
        // the column pass.
        const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
        CRows out(rows.Ptr());
        for (int y = 0; y < h; ++y) {
            ReduceLine(out[y], reinterpret_cast<const uint8_t*>(reader->GetLine(y)), w, dither.data() + (crt_rand() & 255));
            reader->ReleaseLine(y);
            out.Release(y);
        }
    }
    LObj::CPtr<IImage> result = NewLevel(info.Ptr(), w / 2, h / 2, resolution);
    // The columns' offsets are drawn first, in column order, as nothing else draws meanwhile; then the columns
    // are reduced together, output row by output row, so that every pass runs along memory.
    if (h < 4) {
        LObj::GenerateInternalError("laplacianpyramid", 312); // as a column too short for ReduceLine
    }
    const int columns = w / 2;
    std::vector<const uint8_t*> dithers(columns);
    for (int x = 0; x < columns; ++x) {
        dithers[x] = dither.data() + (crt_rand() & 255);
    }
    CRows in(rows.Ptr());
    CRows out(result.Ptr());
    // An output row needs up to five input rows, so all of them are held at once and released
    // together after the loop.
    std::vector<const uint8_t*> inRows(h);
    for (int y = 0; y < h; ++y) {
        inRows[y] = in[y];
    }
    // The three branches are ReduceLine turned on its side, y being the centre row. For h = 4 just
    // the first and last branches run.
    for (int y = 0; y < h; y += 2) {
        uint8_t* target = out[y / 2];
        if (y == 0) {
            const uint8_t *a0 = inRows[0], *a1 = inRows[1], *a2 = inRows[2];
            for (int x = 0; x < columns; ++x) {
                target[x] = static_cast<uint8_t>((14 * a0[x] + 16 * a1[x] + 2 * a2[x] + 16) >> 5);
            }
        } else if (y == h - 2) {
            const uint8_t *a0 = inRows[h - 4], *a1 = inRows[h - 3], *a2 = inRows[h - 2], *a3 = inRows[h - 1];
            for (int x = 0; x < columns; ++x) {
                target[x] = static_cast<uint8_t>((a0[x] + 8 * a1[x] + 15 * a2[x] + 8 * a3[x] + 16) >> 5);
            }
        } else {
            // dithers[x][y] is the entry ReduceLine would use at position y of column x, so the
            // result equals reducing the columns one by one.
            const uint8_t *a0 = inRows[y - 2], *a1 = inRows[y - 1], *a2 = inRows[y], *a3 = inRows[y + 1], *a4 = inRows[y + 2];
            for (int x = 0; x < columns; ++x) {
                target[x] = static_cast<uint8_t>(
                    (a0[x] + 8 * a1[x] + 14 * a2[x] + 8 * a3[x] + a4[x] + dithers[x][y]) >> 5);
            }
        }
        out.Release(y / 2);
    }
    for (int y = 0; y < h; ++y) {
        in.Release(y);
    }
    return result;
}

// Works in the opposite order to Reduce, columns first and then rows, drawing w offsets and then 2
// * h. The dither table must cover the doubled sides, so the input may be at most half as long as
// the longer padded side.
LObj::CPtr<IImage> CLaplacianPyramid::Expand(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    const int resolution = GetResolution(info.Ptr()) * 2;
    LObj::CPtr<IImage> columns = NewLevel(info.Ptr(), w, 2 * h, resolution);
    {
        if (h < 2) {
            LObj::GenerateInternalError("laplacianpyramid", 361); // as a column too short for ExpandLine
        }
        // As in the reduction: the columns' offsets first, then all columns together row by row.
        std::vector<const uint8_t*> dithers(w);
        for (int x = 0; x < w; ++x) {
            dithers[x] = dither.data() + (crt_rand() & 255);
        }
        const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
        CRows out(columns.Ptr());
        std::vector<const uint8_t*> inRows(h);
        for (int y = 0; y < h; ++y) {
            inRows[y] = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        }
        // Input row i yields output rows 2i and 2i + 1 by the formulas of ExpandLine. With h = 2
        // both rows are end cases and no dither is used, though the column offsets have been drawn
        // all the same.
        for (int i = 0; i < h; ++i) {
            uint8_t* even = out[2 * i];
            uint8_t* odd = out[2 * i + 1];
            const uint8_t* here = inRows[i];
            if (i == 0) {
                const uint8_t* next = inRows[1];
                for (int x = 0; x < w; ++x) {
                    even[x] = static_cast<uint8_t>((14 * here[x] + 2 * next[x] + 8) >> 4);
                    odd[x] = static_cast<uint8_t>((here[x] + next[x] + 1) >> 1);
                }
            } else if (i == h - 1) {
                const uint8_t* before = inRows[h - 2];
                for (int x = 0; x < w; ++x) {
                    even[x] = static_cast<uint8_t>((before[x] + 15 * here[x] + 8) >> 4);
                    odd[x] = here[x];
                }
            } else {
                const uint8_t* before = inRows[i - 1];
                const uint8_t* next = inRows[i + 1];
                for (int x = 0; x < w; ++x) {
                    even[x] = static_cast<uint8_t>((before[x] + 14 * here[x] + next[x] + (dithers[x][2 * i] >> 1)) >> 4);
                    odd[x] = static_cast<uint8_t>((here[x] + next[x] + 1) >> 1);
                }
            }
            out.Release(2 * i);
            out.Release(2 * i + 1);
        }
        for (int y = 0; y < h; ++y) {
            reader->ReleaseLine(y);
        }
    }
    LObj::CPtr<IImage> result = NewLevel(info.Ptr(), 2 * w, 2 * h, resolution);
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(columns.Ptr());
    CRows out(result.Ptr());
    // The second pass doubles the width, one freshly drawn offset per row.
    for (int y = 0; y < 2 * h; ++y) {
        ExpandLine(out[y], reinterpret_cast<const uint8_t*>(reader->GetLine(y)), 2 * w, dither.data() + (crt_rand() & 255));
        reader->ReleaseLine(y);
        out.Release(y);
    }
    return result;
}

// Equal pixels give 127, the neutral value of a detail level.
LObj::CPtr<IImage> CLaplacianPyramid::SubtractLevels(const IImage* a, const IImage* b)
{
    return Combine(a, b, CombineRow<-1>);
}

// Undoes SubtractLevels for the same b, except where that clamped.
LObj::CPtr<IImage> CLaplacianPyramid::AddLevels(const IImage* a, const IImage* b)
{
    return Combine(a, b, CombineRow<1>);
}

// Maps v to about 127 + gain * (v - 127) through a table. For gain 2, g is 131072 and c is 127 -
// 254 = -127, so 130 becomes 260 - 127 = 133 and 127 stays. The level is changed in place, so
// repeated calls compound.
void CLaplacianPyramid::AmplifyLevel(double gain, int level, int threshold)
{
    if (level < 0 || level >= levelCount) {
        LObj::GenerateInternalError("laplacianpyramid", 195);
    }
    if (detail[level] == nullptr) {
        LObj::GenerateInternalError("laplacianpyramid", 196);
    }
    // The fixed-point gain in 32 bits, products wrapping as unsigned; a gain beyond the int range is clamped
    // to it, a gain that is not a number counts as 0.
    const double scaled = std::trunc(gain * 65536.0);
    int32_t g = 0;
    if (scaled >= 2147483647.0) {
        g = 2147483647;
    } else if (scaled <= -2147483648.0) {
        g = -2147483647 - 1;
    } else if (scaled == scaled) {
        g = static_cast<int32_t>(scaled);
    }
    const int32_t c = 127 - (static_cast<int32_t>(127u * static_cast<uint32_t>(g)) >> 16);
    uint8_t table[256];
    uint32_t product = 0;
    for (int v = 0; v < 256; ++v, product += static_cast<uint32_t>(g)) {
        // A gain of 1 or less ignores the threshold. With gain 2 and threshold 2 the values 125
        // ... 129 stay, while 130 already jumps to 133.
        if (v >= 127 - threshold && v <= 127 + threshold && gain > 1.0) {
            table[v] = static_cast<uint8_t>(v);
        } else {
            table[v] = Clamp((static_cast<int32_t>(product) >> 16) + c);
        }
    }
    const LObj::CPtr<IImageInfo> info = detail[level]->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    CRows rows(detail[level].Ptr());
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rows[y];
        for (int x = 0; x < w; ++x) {
            row[x] = table[row[x]];
        }
        rows.Release(y);
    }
}

// Counts how many value pairs, from the ends 0 and 255 inwards, hold no more than 0.2 % of the
// pixels together, and derives from that count the gain that AmplifyLevel applies.
void CLaplacianPyramid::AmplifyLevelAuto(double factor, int level, int threshold)
{
    if (level < 0 || level >= levelCount) {
        LObj::GenerateInternalError("laplacianpyramid", 254);
    }
    if (detail[level] == nullptr) {
        LObj::GenerateInternalError("laplacianpyramid", 255);
    }
    int histogram[256];
    CalculateHistogram(detail[level].Ptr(), histogram);
    const LObj::CPtr<IImageInfo> info = detail[level]->GetImageInfo();
    const double pixels = static_cast<double>(info->GetWidth()) * info->GetHeight();
    const int64_t limit = static_cast<int64_t>(pixels * 0.002);
    int64_t s = 0;
    int c = 0;
    for (int k = 0; k <= 126; ++k) {
        s += histogram[k] + histogram[255 - k];
        // A sum equal to the limit still counts as tail. For 1000 by 1000 pixels the limit is
        // 2000.
        if (s > limit) {
            break;
        }
        ++c;
    }
    // factor scales the count, not the gain. A count of 64 with factor 1 gives 127 / 63, about
    // 2.016, which sends 64 to 0 and 191 to 255; factor 0.5 gives 127 / 95. The cap of 126 keeps
    // the divisor at 1 or more, even when every pixel is 127 or 128 and the count reaches 127.
    const double d = std::min(c * factor, 126.0);
    AmplifyLevel(127.0 / (127.0 - d), level, threshold);
}

// Clears the array itself, so the caller may pass it uninitialised, and returns the number of
// pixels.
int CLaplacianPyramid::CalculateHistogram(const IImage* image, int histogram[256])
{
    std::fill(histogram, histogram + 256, 0);
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        for (int x = 0; x < w; ++x) {
            ++histogram[row[x]];
        }
        reader->ReleaseLine(y);
    }
    return w * h;
}

// Reads the coarsest Gaussian level and the detail levels, so amplified details show in the
// result. Expand draws new dither offsets here without reseeding, so the outcome also depends on
// what was drawn since construction.
LObj::CPtr<IImage> CLaplacianPyramid::Collapse()
{
    LObj::CPtr<IImage> current = gaussian[levelCount];
    for (int l = levelCount - 1; l >= 0; --l) {
        // AddLevels returns a new image, so the stored Gaussian level that current first points to
        // is not written.
        current = AddLevels(Expand(current.Ptr()).Ptr(), detail[l].Ptr());
    }
    const LObj::CPtr<IImageInfo> info = current->GetImageInfo();
    if (info->GetWidth() < width) {
        LObj::GenerateInternalError("laplacianpyramid", 296);
    }
    if (info->GetHeight() < height) {
        LObj::GenerateInternalError("laplacianpyramid", 297);
    }
    if (info->GetWidth() == width && info->GetHeight() == height) {
        return current;
    }
    // Drops the padding by keeping the top left width by height pixels.
    LObj::CPtr<IImage> cropped = NewLevel(info.Ptr(), width, height, GetResolution(info.Ptr()));
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(current.Ptr());
    CRows out(cropped.Ptr());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        std::copy(row, row + width, out[y]);
        reader->ReleaseLine(y);
        out.Release(y);
    }
    return cropped;
}

} // namespace Image
