// Colour suppression. Weights are Q15 (32768 = 1); products of two are shifted back by 15.
#include "colorsuppressfilter.h"
#include <emmintrin.h>
#include <cmath>
#include <cstring>
#include <functional>
#include "frame/registration.h"
#include "huechroma.h"
#include "icolorsupressionparams.h"

namespace Image {

namespace {

// Fades pixels of one hue towards the page background while darkening and desaturating ink. The
// transformer estimates the background, builds smoothed weight tables, and scores each pixel as
// ink, as the chosen colour, and as the larger of the two. Window filters spread and average these
// three maps, and the last stage weighs them against each other to change lightness and saturation
// pixel by pixel. The maps must have the size of the source, and the stages run in this order
// because each reads what the former ones made.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }
// Adding half a unit before the shift rounds to nearest: 16384 gives 1, 16383 gives 0.
inline int32_t Round15(int32_t v) { return (v + 16384) >> 15; }
// Truncates instead of rounding. With weights up to 32768 the product is at most 2^30 and fits 32
// bits, and 1 times 1 stays exactly 32768.
inline int32_t Product15(int32_t a, int32_t b) { return (a * b) >> 15; }

// The weights stored as w * 32768 rounded, then smoothed by the kernel (r + 1)^2 - j^2 over the window inside.
std::vector<int32_t> SmoothedTable(int size, int radius, const std::function<double(int)>& weight)
{
    // The table must be longer than a full window: radius 15 needs more than 31 entries, radius 10
    // more than 21.
    if (size <= 2 * radius + 1) {
        LObj::GenerateInternalError("colorsuppressfilter", 231);
        return {};
    }
    std::vector<int32_t> table(size);
    for (int x = 0; x < size; ++x) {
        table[x] = RoundHalfAway(weight(x) * 32768);
    }
    std::vector<int32_t> smoothed(size);
    for (int i = 0; i < size; ++i) {
        double sum = 0, norm = 0;
        // The window is cut off at the table's ends, so the sum is divided by the kernel weights
        // really used. A constant table therefore stays constant up to its ends.
        for (int n = std::max(0, i - radius); n <= std::min(size - 1, i + radius); ++n) {
            // With radius 15 the centre counts 256 and the farthest entry 256 - 225 = 31, so every
            // entry in the window has a positive weight.
            const double k = (radius + 1) * (radius + 1) - (n - i) * (n - i);
            sum += table[n] * k;
            norm += k;
        }
        smoothed[i] = RoundHalfAway(sum / norm);
    }
    return smoothed;
}

// Rows of a map, all held while a filter runs; a missing map, another colority or size is refused.
struct CMapRows {
    LObj::CPtr<IGrayImageReader> Reader;
    // Pointers obtained from Reader; they are usable until the destructor releases the lines, so a
    // filter must finish with them while this object lives.
    std::vector<const uint8_t*> Rows;

    CMapRows(const IImage* map, const IImageInfo* sourceInfo)
    {
        if (map == nullptr || map->GetColority() != C_Gray) {
            LObj::GenerateInternalError("colorsuppressfilter", 301);
            return;
        }
        const LObj::CPtr<IImageInfo> info = map->GetImageInfo();
        if (info->GetWidth() != sourceInfo->GetWidth() || info->GetHeight() != sourceInfo->GetHeight()) {
            LObj::GenerateInternalError("colorsuppressfilter", 304);
            return;
        }
        Reader = GetGrayReader(map);
        Rows.resize(static_cast<size_t>(info->GetHeight()));
        for (int y = 0; y < info->GetHeight(); ++y) {
            Rows[y] = reinterpret_cast<const uint8_t*>(Reader->GetLine(y));
        }
    }
    ~CMapRows()
    {
        // A refused map leaves Rows empty, so the loop does not touch the Reader that was never
        // set.
        for (size_t y = 0; y < Rows.size(); ++y) {
            Reader->ReleaseLine(static_cast<int>(y));
        }
    }
};

// acc[i] = op(acc[i], in[i]) over n values, sixteen bytes a step: the maximum and minimum of bytes, the sum of
// 16-bit values (a 3 x 3 sum of bytes stays below 2^16). Finish writes a result row: the bytes themselves, or
// the sums divided by 9.
struct CMaxOf {
    // The type of the running values. Bytes suffice for a maximum or minimum; `CSumOf` needs 16
    // bits, and WindowFilter chooses its starting step by this size.
    typedef uint8_t TValue;
    static uint8_t One(uint8_t a, uint8_t b) { return std::max(a, b); }
    static __m128i Lanes(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
    static void Finish(const uint8_t* values, uint8_t* out, int n) { std::memcpy(out, values, static_cast<size_t>(n)); }
};
struct CMinOf {
    typedef uint8_t TValue;
    static uint8_t One(uint8_t a, uint8_t b) { return std::min(a, b); }
    static __m128i Lanes(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
    static void Finish(const uint8_t* values, uint8_t* out, int n) { std::memcpy(out, values, static_cast<size_t>(n)); }
};
struct CSumOf {
    typedef uint16_t TValue;
    static uint16_t One(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a + b); }
    static __m128i Lanes(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    // The column sums start from a row of bytes and take more rows, sixteen bytes a step.
    static void Start(uint16_t* sums, const uint8_t* row, int n)
    {
        const __m128i zero = _mm_setzero_si128();
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            // Interleaving with zero bytes widens the lower eight pixels to 16 bits; the next line
            // does the same for the upper eight.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), _mm_unpackhi_epi8(v, zero));
        }
        for (; i < n; ++i) {
            sums[i] = row[i];
        }
    }
    static void Take(uint16_t* sums, const uint8_t* row, int n)
    {
        const __m128i zero = _mm_setzero_si128();
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            __m128i* low = reinterpret_cast<__m128i*>(sums + i);
            __m128i* high = reinterpret_cast<__m128i*>(sums + i + 8);
            _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(v, zero)));
            _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(v, zero)));
        }
        for (; i < n; ++i) {
            sums[i] = static_cast<uint16_t>(sums[i] + row[i]);
        }
    }
    // v / 9 is (v · 7282) >> 16 for every v below 32768; the sums stay below 9 · 256.
    static void Finish(const uint16_t* sums, uint8_t* out, int n)
    {
        // The largest sum is 9 · 255 = 2295: 2295 · 7282 >> 16 is 255, and 2294 gives 254, the
        // same as the truncating division in the tail loop.
        const __m128i ninth = _mm_set1_epi16(7282);
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), ninth);
            const __m128i b = _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8)), ninth);
            // Packing saturates at 255, which the quotients do not exceed, so no value is altered.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
        for (; i < n; ++i) {
            out[i] = static_cast<uint8_t>(sums[i] / 9);
        }
    }
};

template <class TOp> void CombineInto(typename TOp::TValue* acc, const typename TOp::TValue* in, int n)
{
    // Sixteen values a step for bytes, eight for 16-bit sums; the second loop takes the remainder
    // one by one, so no read or write passes n.
    const int perStep = 16 / static_cast<int>(sizeof(typename TOp::TValue));
    int i = 0;
    for (; i + perStep <= n; i += perStep) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), TOp::Lanes(a, b));
    }
    for (; i < n; ++i) {
        acc[i] = TOp::One(acc[i], in[i]);
    }
}

// A window filter clipped to the image: each row's columns combined over the window's rows, then over the
// window's columns, row-long loops on whole vectors.
template <class TOp> LObj::CPtr<IImage> WindowFilter(const IImage* map, int radius, const IImageInfo* sourceInfo)
{
    typedef typename TOp::TValue TValue;
    // Keeps all rows of the map at hand, because each output row reads several of them, and
    // refuses a map that does not match the source.
    const CMapRows in(map, sourceInfo);
    const int width = sourceInfo->GetWidth(), height = sourceInfo->GetHeight();
    const LObj::CPtr<IImage> out = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(sourceInfo, 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(out.Ptr());
    std::vector<TValue> column(static_cast<size_t>(width)), across(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Rows outside the image are left out: with radius 2, row 0 combines rows 0 to 2.
        const int top = std::max(0, y - radius), bottom = std::min(height - 1, y + radius);
        // Byte values can start as a copy of the top row, while sums must first be widened to 16
        // bits.
        if constexpr (sizeof(TValue) == 1) {
            std::memcpy(column.data(), in.Rows[top], static_cast<size_t>(width));
            for (int k = top + 1; k <= bottom; ++k) {
                CombineInto<TOp>(column.data(), in.Rows[k], width);
            }
        } else {
            TOp::Start(column.data(), in.Rows[top], width);
            for (int k = top + 1; k <= bottom; ++k) {
                TOp::Take(column.data(), in.Rows[k], width);
            }
        }
        // The neighbours are read from column, which stays unchanged while across accumulates.
        // Working in one buffer would feed already combined values back in and count pixels
        // repeatedly in a sum.
        across = column;
        // Neighbours d to the right and to the left, where they lie inside the row.
        for (int d = 1; d <= radius && d < width; ++d) {
            // For d = 1 this adds column[x + 1] to every x but the last; the next call adds
            // column[x - 1] to every x but the first. The length width - d keeps both inside the
            // row.
            CombineInto<TOp>(across.data(), column.data() + d, width - d);
            CombineInto<TOp>(across.data() + d, column.data(), width - d);
        }
        TOp::Finish(across.data(), reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), width);
        writer->ReleaseLine(y);
    }
    return out;
}

} // namespace

// Hue is a circle of 256 steps, so the shorter way round counts: 250 and 10 differ by 240 directly
// but by 16 across zero. For hues from 0 to 255 the result is 0 to 128, which is why the hue
// weight table has 129 entries.
int HueDistance(int a, int b)
{
    const int d = std::abs(a - b);
    return std::min(d, 256 - d);
}

// Builds a brightness histogram, smooths it, and averages the bright part from 160 up after
// cutting about a tenth off each end. Falls back to 180 when too few pixels are bright.
int EstimateBackgroundBrightness(const IImage* image)
{
    std::vector<int64_t> h(256, 0);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(image);
    const int width = info->GetWidth(), height = info->GetHeight();
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        for (int x = 0; x < width; ++x) {
            // The three weights add up to 32768, so white lands exactly in bin 255 and the index
            // cannot leave the histogram.
            ++h[(3735 * row[x].Blue + 19235 * row[x].Green + 9798 * row[x].Red + 16384) >> 15];
        }
        reader->ReleaseLine(y);
    }
    // round(x / 3) is floor((x + 1) / 3).
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass reads from a copy; otherwise a bin would mix in its left neighbour's already
        // smoothed value.
        const std::vector<int64_t> t = h;
        // An end bin has one neighbour, so it uses weights 2 and 1 over 3 instead of 1, 2, 1 over
        // 4.
        h[0] = (2 * t[0] + t[1] + 1) / 3;
        for (int i = 1; i < 255; ++i) {
            h[i] = (t[i - 1] + 2 * t[i] + t[i + 1] + 2) / 4;
        }
        h[255] = (t[254] + 2 * t[255] + 1) / 3;
    }
    const int lo = 160, hi = 255;
    int64_t total = 0, inside = 0;
    for (int i = 0; i <= hi; ++i) {
        total += h[i];
        inside += i >= lo ? h[i] : 0;
    }
    // At most a tenth of the pixels in the bright range means no usable background: of 1000, 100
    // give the fallback and 101 go on. An empty histogram ends here too.
    if (inside <= total / 10) {
        return 180;
    }
    // A tenth of the bright pixels, but at least one: 1000 give 100, and 3 give 1 instead of 0.
    // The two scans below stop at the bin where this many have been passed from either end.
    const int64_t t = std::max<int64_t>(1, static_cast<int64_t>(std::llround(static_cast<double>(inside) * 0.1)));
    int low = lo, high = hi;
    for (int64_t sum = 0, i = lo; i <= hi; ++i) {
        sum += h[i];
        if (sum >= t) {
            low = static_cast<int>(i);
            break;
        }
    }
    for (int64_t sum = 0, i = hi; i >= lo; --i) {
        sum += h[i];
        if (sum >= t) {
            high = static_cast<int>(i);
            break;
        }
    }
    if (low > high) {
        LObj::GenerateInternalError("colorsuppressfilter", 168);
        return 180;
    }
    if (low == high) {
        // Widened by two either way; bins past 255 do not exist.
        low = std::max(0, low - 2);
        high = std::min(255, high + 2);
    }
    double weighted = 0, count = 0;
    for (int i = low; i <= high; ++i) {
        weighted += static_cast<double>(i) * static_cast<double>(h[i]);
        count += static_cast<double>(h[i]);
    }
    // The bin at low is the one that lifted the sum to t, so it holds at least one pixel and count
    // is above zero.
    if (count == 0) {
        LObj::GenerateInternalError("colorsuppressfilter", 181);
        return 180;
    }
    return RoundHalfAway(weighted / count);
}

CSuppressionWeights BuildWeightTables(int threshold)
{
    // Midway between the threshold and 255, where the colour weight reaches 1: threshold 55 gives
    // 155. Threshold 254 gives 254 too, and the sloping branch, with its division by m -
    // threshold, is then skipped.
    const int m = (threshold + 255) / 2;
    CSuppressionWeights w;
    // Falls from 1 at black to about 0.2 just below 180, then drops to 0; the smoothing turns that
    // step into a slope.
    w.InkLightness = SmoothedTable(256, 15, [](int x) { return x < 180 ? 1 - x * 0.0044444444444444444 : 0.0; });
    w.InkChroma = SmoothedTable(256, 15, [threshold](int x) { return x < threshold ? 1 - x * 0.2 / threshold : 0.0; });
    w.DarkLightness = SmoothedTable(256, 15, [](int x) { return x < 40 ? 1.0 : 0.0; });
    // Constant 1, so darkness alone decides the second ink score.
    w.DarkChroma = SmoothedTable(256, 15, [](int) { return 1.0; });
    w.ColourLightness = SmoothedTable(256, 15, [](int x) {
        return x < 40 ? 0.0 : x < 110 ? 1.0 : x < 180 ? 1 - (x - 110) * 0.011428571428571429 : 0.0;
    });
    w.ColourChroma = SmoothedTable(256, 15, [threshold, m](int x) {
        // Starts at 0.8 once the chroma reaches the threshold and climbs to 1 at m, the
        // counterpart of the ink weight, which stops at the threshold.
        return x < threshold ? 0.0 : x < m ? 0.8 + 0.2 * (x - threshold) / (m - threshold) : 1.0;
    });
    // Full weight for hues nearer than 20 steps, then a fall to zero at 50, before smoothing.
    w.HueDistance = SmoothedTable(129, 10, [](int x) { return x < 20 ? 1.0 : x < 50 ? 1 - (x - 20) * 0.03333333333333333 : 0.0; });
    return w;
}

// Scores each pixel into three new gray maps of the source's size. Ink is the better of two
// scores, weak chroma or plain darkness; the colour score also needs a hue close to the given one.
void BuildMembershipMaps(const IImage* image, const CSuppressionWeights& w, int hue, LObj::CPtr<IImage>& ink,
    LObj::CPtr<IImage>& colour, LObj::CPtr<IImage>& combined)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    ink = services->CreateWritableGrayImage(info.Ptr(), 4);
    colour = services->CreateWritableGrayImage(info.Ptr(), 4);
    combined = services->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(image);
    const LObj::CPtr<IGrayImageWriter> inkWriter = GetGrayWriter(ink.Ptr());
    const LObj::CPtr<IGrayImageWriter> colourWriter = GetGrayWriter(colour.Ptr());
    const LObj::CPtr<IGrayImageWriter> combinedWriter = GetGrayWriter(combined.Ptr());
    const int width = info->GetWidth(), height = info->GetHeight();
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        CGrayColor* inkRow = inkWriter->GetLineBuffer(y);
        CGrayColor* colourRow = colourWriter->GetLineBuffer(y);
        CGrayColor* combinedRow = combinedWriter->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            int32_t m, c;
            uint8_t h;
            ConvertRGBToHueChroma(&row[x].Blue, m, c, h);
            // Lightness is half of m and indexes the 256-entry tables, as the chroma c does.
            const int l = m / 2;
            const int32_t a = Product15(w.InkLightness[l], w.InkChroma[c]);
            const int32_t b = Product15(w.DarkChroma[c], w.DarkLightness[l]);
            const int32_t e = Product15(w.ColourLightness[l], w.ColourChroma[c]);
            // Scales the colour score by nearness of hue, so a strong colour of a distant hue
            // scores close to nothing.
            const int32_t g = Product15(w.HueDistance[HueDistance(h, hue)], e);
            // Maps the Q15 weight to a byte with rounding: 32768 becomes 255 and 16384 becomes
            // 128.
            const uint8_t inkByte = static_cast<uint8_t>((std::max(a, b) * 255 + 16384) >> 15);
            const uint8_t colourByte = static_cast<uint8_t>((g * 255 + 16384) >> 15);
            inkRow[x].Value = inkByte;
            colourRow[x].Value = colourByte;
            combinedRow[x].Value = std::max(inkByte, colourByte);
        }
        inkWriter->ReleaseLine(y);
        colourWriter->ReleaseLine(y);
        combinedWriter->ReleaseLine(y);
        reader->ReleaseLine(y);
    }
}

// The image must be at least as large as one full window, although the filter itself clips at the
// borders; radius 2 asks for 5 x 5 pixels.
LObj::CPtr<IImage> MaxFilter(const IImage* map, int radius, const IImageInfo* sourceInfo)
{
    if (radius < 1 || sourceInfo->GetWidth() < 2 * radius + 1 || sourceInfo->GetHeight() < 2 * radius + 1) {
        LObj::GenerateInternalError("colorsuppressfilter", 320);
        return nullptr;
    }
    return WindowFilter<CMaxOf>(map, radius, sourceInfo);
}

LObj::CPtr<IImage> MinFilter(const IImage* map, const IImageInfo* sourceInfo)
{
    if (sourceInfo->GetWidth() < 3 || sourceInfo->GetHeight() < 3) {
        LObj::GenerateInternalError("colorsuppressfilter", 340);
        return nullptr;
    }
    return WindowFilter<CMinOf>(map, 1, sourceInfo);
}

// The radius is fixed at 1, which keeps the sums within the range that the division by 9 relies
// on. A corner sums four values, so four of 90 give 360 / 9 = 40.
LObj::CPtr<IImage> MeanFilter(const IImage* map, const IImageInfo* sourceInfo)
{
    if (sourceInfo->GetWidth() < 3 || sourceInfo->GetHeight() < 3) {
        LObj::GenerateInternalError("colorsuppressfilter", 360);
        return nullptr;
    }
    // Divided by 9 at the borders too, where fewer pixels are summed.
    return WindowFilter<CSumOf>(map, 1, sourceInfo);
}

LObj::CPtr<IImage> ComposeResult(const IImage* image, const IImage* e, const IImage* f, const IImage* g, int background)
{
    // Flat up to from, linear to to, flat after. The slope has to be 1 / (to - from) for the
    // pieces to meet, as 0.02 is for 50 to 100.
    const auto ramp = [](int x, int from, int to, double slope, bool rising) {
        const double v = x <= from ? (rising ? 0.0 : 1.0) : x < to ? (rising ? (x - from) * slope : 1 - (x - from) * slope) : (rising ? 1.0 : 0.0);
        return RoundHalfAway(v * 32768);
    };
    // Gives half weight, 16384, at the centre; a negative rate makes the curve rise with x.
    const auto sigmoid = [](int x, int centre, double rate) { return RoundHalfAway(32768 / (std::exp((x - centre) * rate) + 1)); };
    int32_t t1[256], t2[256], t3[256], t4[256], t5[256], t6[511];
    for (int x = 0; x < 256; ++x) {
        t1[x] = ramp(x, 50, 100, 0.02, false);
        t2[x] = ramp(x, 50, 203, 0.006535947712418301, true);
        t3[x] = sigmoid(x, 30, -0.16666666666666666);
        t4[x] = ramp(x, 100, 177, 0.012987012987012988, true);
        t5[x] = sigmoid(x, 70, -0.1);
    }
    for (int d = -255; d <= 255; ++d) {
        // The difference of two bytes runs from -255 to 255, so the table has 511 entries and its
        // index is shifted by 255.
        t6[d + 255] = sigmoid(d, 50, -0.16666666666666666);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const LObj::CPtr<IImage> result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(image);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    const LObj::CPtr<IGrayImageReader> readerE = GetGrayReader(e), readerF = GetGrayReader(f), readerG = GetGrayReader(g);
    const int width = info->GetWidth(), height = info->GetHeight();
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        CRGBColor* out = writer->GetLineBuffer(y);
        const CGrayColor* rowG = readerG->GetLine(y);
        const CGrayColor* rowE = readerE->GetLine(y);
        const CGrayColor* rowF = readerF->GetLine(y);
        for (int x = 0; x < width; ++x) {
            const int ev = rowE[x].Value, fv = rowF[x].Value, gv = rowG[x].Value;
            const int32_t t6v = t6[fv - ev + 255];
            // Weight for fading the pixel: high when the colour score clearly exceeds the ink
            // score, the colour and the local mean are strong, and ink is weak.
            const int32_t s1 = Product15(Product15(Product15(t6v, t3[gv]), t2[fv]), t1[ev]);
            // The opposing weight for treating the pixel as ink; it uses the complement of t6v, so
            // what favours one side takes from the other.
            const int32_t s2 = Product15(Product15(32768 - t6v, t5[gv]), t4[ev]);
            int32_t m, c;
            uint8_t h;
            ConvertRGBToHueChroma(&row[x].Blue, m, c, h);
            int32_t s = SaturationOf(m, c), l = m / 2;
            // 3277 is about a tenth of 32768. When the two weights differ by no more than that,
            // lightness and saturation stay as they are.
            if (s1 > s2 && s1 - s2 > 3277) {
                if (background > l) {
                    // Moves lightness towards the background by the difference of the weights:
                    // from 100 with background 220 and difference 16384 it rises by 60 to 160. The
                    // difference is at most 32768, so it cannot overshoot; pixels already as light
                    // as the background are left alone.
                    l += Round15((background - l) * (s1 - s2));
                }
            } else if (s2 >= s1 && s2 - s1 > 3277) {
                // Takes away the same share of the saturation: 100 with difference 16384 becomes
                // 50.
                s -= Round15(s * (s2 - s1));
                // Below 40 the pixel goes to black. Otherwise it darkens by the smaller of a share
                // of l - 40 and about 15 percent of l: 140 with difference 16384 compares 50 with
                // 21 and becomes 119.
                l = l < 40 ? 0 : l - std::min(Round15((l - 40) * (s2 - s1)), Round15(l * 4915));
            }
            const uint8_t hsl[3] = {h, static_cast<uint8_t>(s), static_cast<uint8_t>(l)};
            ConvertHSLToRGBQ15(hsl, &out[x].Blue);
        }
        writer->ReleaseLine(y);
        reader->ReleaseLine(y);
        readerG->ReleaseLine(y);
        readerE->ReleaseLine(y);
        readerF->ReleaseLine(y);
    }
    return result;
}

// Checks the input, then runs the stages one after another and keeps the hue, size, background and
// weights in fields that a later call overwrites.
void CColorSuppressFilter::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    sourceImage = image;
    if (image == nullptr) {
        LObj::GenerateInternalError("colorsuppressfilter", 61);
        return;
    }
    AppendConverter(converters, this, image, params);
    // Comes before the parameter checks, so a gray or bitonal image is returned as the same object
    // whatever the parameters hold.
    if (image->GetColority() != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    if (params == nullptr) {
        LObj::GenerateInternalError("colorsuppressfilter", 72);
        return;
    }
    const IColorSupressionParams* typed = CheckCast<IColorSupressionParams>(params);
    hue = typed->GetHue();
    const int threshold = typed->GetChromaThreshold();
    if (threshold < 1 || threshold > 254) {
        LObj::GenerateInternalError("colorsuppressfilter", 76);
        return;
    }
    // The 5 x 5 maximum of the ink map needs five pixels each way.
    if (width < 5 || height < 5) {
        LObj::GenerateInternalError("colorsuppressfilter", 320);
        return;
    }
    backgroundBrightness = EstimateBackgroundBrightness(image);
    weights = BuildWeightTables(threshold);
    LObj::CPtr<IImage> ink, colour, combined;
    BuildMembershipMaps(image, weights, hue, ink, colour, combined);
    // The 5 x 5 maximum followed by the 3 x 3 minimum closes small gaps in the ink and leaves it
    // wider by one pixel: a lone ink pixel grows to 5 x 5 and shrinks back to 3 x 3.
    const LObj::CPtr<IImage> widenedInk = MaxFilter(ink.Ptr(), 2, info.Ptr());
    const LObj::CPtr<IImage> e = MinFilter(widenedInk.Ptr(), info.Ptr());
    // Widens the colour by one pixel as well, so that its edges are compared with ink spread by
    // the same amount.
    const LObj::CPtr<IImage> f = MaxFilter(colour.Ptr(), 1, info.Ptr());
    const LObj::CPtr<IImage> g = MeanFilter(combined.Ptr(), info.Ptr());
    result = ComposeResult(image, e.Ptr(), f.Ptr(), g.Ptr(), backgroundBrightness);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorSuppressFilter)
