// Byte HSL and the lightness histograms. The conversions run in double precision per pixel, with no tables;
// a row's pixels go eight a step through vector lanes, the divisions on the widest road the processor has.
#include "filtercolorcommon.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "algorithms/hslrowavx2.h"
#include "toolset/simdroad.h"

namespace Image {

namespace {

inline uint8_t ByteOf(double v) { return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v))); }

// One channel of the way back: a hue position on the circle of 255.
inline uint8_t HueValue(double m1, double m2, double h)
{
    // One correction is enough: a hue byte shifted by a third of the circle stays within about
    // -85.3..340.3. The circle is 255 long, not 256, to match the forward conversion.
    if (h < 0) {
        h += 255;
    } else if (h > 255) {
        h -= 255;
    }
    double v;
    // Over the circle the channel climbs from m1 to m2, stays at m2, falls back and rests at m1.
    // At h = 21.25 it is halfway between the two. The two slopes add 0.5 because ByteOf truncates.
    if (h < 42.5) {
        v = m1 + (m2 - m1) * h / 42.5 + 0.5;
    } else if (h < 128) {
        v = m2;
    } else if (h < 170) {
        v = m1 + (m2 - m1) * (170 - h) / 42.5 + 0.5;
    } else {
        v = m1;
    }
    return ByteOf(v);
}

// in and out may be the same array, but may not overlap partly. The divisions truncate, so counts
// shrink: a lone 16 becomes 4, 8, 4 after one pass, while a lone 1 vanishes.
void SmoothPasses(const int* in, int* out)
{
    int t[256];
    if (out != in) {
        std::memcpy(out, in, sizeof(t));
    }
    for (int pass = 0; pass < 5; ++pass) {
        // Each pass reads a snapshot of the one before; without it, bin i would mix in the already
        // smoothed bin i - 1.
        std::memcpy(t, out, sizeof(t));
        out[0] = (2 * t[0] + t[1]) / 3;
        out[255] = (2 * t[255] + t[254]) / 3;
        for (int i = 1; i < 255; ++i) {
            out[i] = (t[i - 1] + 2 * t[i] + t[i + 1]) / 4;
        }
    }
}

// The exact integer terms of up to kBlock pixels (a multiple of 8) and the results of their divisions.
const int kBlock = 64;
// The alignment serves the aligned loads and stores, which hold as long as a step starts at a
// multiple of 8. PrepareEight fills the terms, the division routine fills Hue and Saturation, and
// FinishEight reads those with Lightness and Gray.
struct CHslBlock {
    alignas(16) int32_t TwiceA[kBlock], TwiceB[kBlock], Offset[kBlock], Delta[kBlock], TwiceS[kBlock],
        Divisor[kBlock], Hue[kBlock], Saturation[kBlock];
    alignas(16) int16_t Lightness[kBlock], Gray[kBlock];
};

// Picks a where the mask lane is all ones and b where it is zero. It works bit by bit, so the mask
// must come from a lane compare.
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Widens with zeros, not with the sign, so the lanes must not be negative. The largest term stored
// here is 85·255 + 255 = 21930, which also fits a signed 16-bit lane.
inline void StoreWide(int32_t* to, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(v, zero));
    _mm_store_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi16(v, zero));
}

inline __m128i Load16(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Eight pixels' terms in 16-bit lanes. The numerators are doubled so that they stay integers:
// (max - c)·42.5 + sum / 2 is half of 85·(max - c) + sum, and a double holds both exactly.
void PrepareEight(const uint8_t* bgr, CHslBlock& block, int at)
{
    // Built lane by lane: small stores read back as one vector would stall the loads.
    const auto channel = [bgr](int c) {
        // Touches exactly the 24 bytes of eight pixels, so the last step of a row does not read
        // beyond it.
        return _mm_setr_epi16(bgr[c], bgr[3 + c], bgr[6 + c], bgr[9 + c], bgr[12 + c], bgr[15 + c], bgr[18 + c], bgr[21 + c]);
    };
    const __m128i b = channel(0), g = channel(1), r = channel(2);
    const __m128i mx = _mm_max_epi16(r, _mm_max_epi16(g, b));
    const __m128i mn = _mm_min_epi16(r, _mm_min_epi16(g, b));
    const __m128i sum = _mm_add_epi16(mx, mn);
    const __m128i lightness = _mm_srli_epi16(sum, 1);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i gray = _mm_cmpeq_epi16(mx, mn);
    // Ties choose red before green before blue.
    const __m128i redMax = _mm_cmpeq_epi16(r, mx);
    // Red's mask is removed, so each lane has one winner even when channels tie; blue is what
    // remains when neither mask is set.
    const __m128i greenMax = _mm_andnot_si128(redMax, _mm_cmpeq_epi16(g, mx));
    // The hue is offset + A - B, where A comes from first and B from second. The pairs follow the
    // scalar code: (b, g) for red, (r, b) for green, (g, r) for blue.
    const __m128i first = Select(redMax, b, Select(greenMax, r, g));
    const __m128i second = Select(redMax, g, Select(greenMax, b, r));
    const __m128i offset = Select(redMax, _mm_setzero_si128(), Select(greenMax, _mm_set1_epi16(85), _mm_set1_epi16(170)));
    const __m128i k85 = _mm_set1_epi16(85);
    const __m128i twiceA = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(mx, first), k85), sum);
    const __m128i twiceB = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(mx, second), k85), sum);
    // True for a lightness up to 128, the same split as in ConvertRGBToHSL; the two must change
    // together.
    const __m128i light = _mm_cmpgt_epi16(_mm_set1_epi16(129), lightness);
    // A gray pixel divides by 1: its hue and saturation are set apart.
    const __m128i grayOne = _mm_and_si128(gray, one);
    const __m128i delta = _mm_add_epi16(_mm_sub_epi16(mx, mn), grayOne);
    // The added 1 matters for black, where sum is 0, and for white, where 510 - sum is 0. In other
    // gray lanes it is harmless, as their quotients are replaced later.
    const __m128i divisor = _mm_add_epi16(Select(light, sum, _mm_sub_epi16(_mm_set1_epi16(510), sum)), grayOne);
    StoreWide(block.TwiceA + at, twiceA);
    StoreWide(block.TwiceB + at, twiceB);
    StoreWide(block.Offset + at, offset);
    StoreWide(block.Delta + at, delta);
    StoreWide(block.Divisor + at, divisor);
    // 255·delta + divisor / 2, doubled: 510·delta + divisor, beyond 16 bits.
    for (int half = 0; half < 8; half += 4) {
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(block.Delta + at + half));
        const __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(block.Divisor + at + half));
        // 512·d - 2·d gives 510·d without a 32-bit multiply, which SSE2 lacks. With d = 255 the
        // product is already 130050.
        const __m128i twiceS = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(d, 9), _mm_slli_epi32(d, 1)), q);
        _mm_store_si128(reinterpret_cast<__m128i*>(block.TwiceS + at + half), twiceS);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(block.Lightness + at), lightness);
    _mm_store_si128(reinterpret_cast<__m128i*>(block.Gray + at), gray);
}

// The SSE2 road of HslDoublesAvx2 (algorithms/hslrowavx2.h): two lanes a step, n even.
void HslDoubles(const int32_t* twiceA, const int32_t* twiceB, const int32_t* offset, const int32_t* delta,
    const int32_t* twiceS, const int32_t* divisor, int n, int32_t* hue, int32_t* saturation)
{
    const auto load = [](const int32_t* p) {
        return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    };
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d top = _mm_set1_pd(255.0);
    for (int i = 0; i < n; i += 2) {
        const __m128d d = load(delta + i);
        // Halving in double undoes the doubling exactly, so the division sees the same numerator
        // as the scalar code.
        const __m128d a = _mm_div_pd(_mm_mul_pd(load(twiceA + i), half), d);
        const __m128d b = _mm_div_pd(_mm_mul_pd(load(twiceB + i), half), d);
        // Added and subtracted in the scalar code's order, so both round alike before the fraction
        // is cut off.
        const __m128d h = _mm_sub_pd(_mm_add_pd(load(offset + i), a), b);
        const __m128d s = _mm_min_pd(_mm_div_pd(_mm_mul_pd(load(twiceS + i), half), load(divisor + i)), top);
        // Truncates toward zero like the scalar cast: -0.4 becomes hue 0 and is not wrapped. Two
        // results are stored a step, hence the even n.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(hue + i), _mm_cvttpd_epi32(h));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(saturation + i), _mm_cvttpd_epi32(s));
    }
}

// The pack saturates to signed 16 bits, which hues and saturations never reach, and keeps the
// pixels in order.
inline __m128i Narrow(const int32_t* p)
{
    return _mm_packs_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(p)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(p + 4)));
}

// Eight pixels' bytes: the hue wrapped onto 0..255, gray pixels given hue 255 and saturation 0.
void FinishEight(const CHslBlock& block, int at, uint8_t* hsl, bool lightnessFirst)
{
    const __m128i h = Narrow(block.Hue + at);
    const __m128i low = _mm_set1_epi16(255);
    const __m128i byte = _mm_and_si128(h, low);
    // Below zero the result equals h + 255: -1 has the low byte 255 and becomes 254, -42 becomes
    // 213. Thus a wrapped hue does not land on 255, the mark for no hue.
    const __m128i below = _mm_and_si128(_mm_sub_epi16(byte, _mm_set1_epi16(1)), low);
    const __m128i above = _mm_and_si128(_mm_add_epi16(byte, _mm_set1_epi16(1)), low);
    const __m128i wrapped = Select(_mm_cmpgt_epi16(_mm_setzero_si128(), h), below, Select(_mm_cmpgt_epi16(h, low), above, h));
    const __m128i gray = Load16(block.Gray + at);
    alignas(16) uint8_t bytes[3][16];
    // The gray mask merely fills the upper half of the pack; the loop below reads bytes 0..7.
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[0]), _mm_packus_epi16(Select(gray, low, wrapped), gray));
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[1]),
        _mm_packus_epi16(_mm_andnot_si128(gray, Narrow(block.Saturation + at)), gray));
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[2]), _mm_packus_epi16(Load16(block.Lightness + at), gray));
    const int hueAt = lightnessFirst ? 2 : 0;
    for (int i = 0; i < 8; ++i) {
        hsl[3 * i + hueAt] = bytes[0][i];
        hsl[3 * i + 1] = bytes[1][i];
        hsl[3 * i + 2 - hueAt] = bytes[2][i];
    }
}

} // namespace

// Pixels go in blocks of up to 64 through PrepareEight, the division routine and FinishEight, and
// the rest one by one. For 100 pixels that is a block of 64, one of 32 and 4 single pixels. Both
// ways must give the same bytes, so a change to the formula belongs in the scalar and the vector
// code alike.
void ConvertRowRGBToHSL(const uint8_t* bgr, uint8_t* hsl, int count, bool lightnessFirst)
{
    CHslBlock block;
    const bool avx2 = Simd::UseAvx2();
    const int vectorCount = count / 8 * 8;
    for (int x = 0; x < vectorCount; x += kBlock) {
        // A multiple of 8, since vectorCount is one; the steps of eight and the pairs in
        // HslDoubles rely on it.
        const int n = std::min(kBlock, vectorCount - x);
        for (int at = 0; at < n; at += 8) {
            PrepareEight(bgr + 3 * (x + at), block, at);
        }
        (avx2 ? HslDoublesAvx2 : HslDoubles)(block.TwiceA, block.TwiceB, block.Offset, block.Delta, block.TwiceS,
            block.Divisor, n, block.Hue, block.Saturation);
        for (int at = 0; at < n; at += 8) {
            FinishEight(block, at, hsl + 3 * (x + at), lightnessFirst);
        }
    }
    const int hueAt = lightnessFirst ? 2 : 0;
    for (int x = vectorCount; x < count; ++x) {
        // The scalar conversion writes hue first, so a temporary lets the bytes be placed in
        // either order.
        uint8_t one[3];
        ConvertRGBToHSL(bgr + 3 * x, one);
        hsl[3 * x + hueAt] = one[0];
        hsl[3 * x + 1] = one[1];
        hsl[3 * x + 2 - hueAt] = one[2];
    }
}

// For red 255, green 128, blue 0, sum and delta are both 255 and lightness is 127. The distances
// are 43 for blue and 21.67 for green, so the hue is 21. Saturation comes to 255.5 and is stored
// as 255.
void ConvertRGBToHSL(const uint8_t bgr[3], uint8_t hsl[3])
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int lightness = (max + min) >> 1;
    // Must come before the divisions: delta is 0 here, and for black or white so is one of the
    // saturation's divisors.
    if (max == min) {
        hsl[0] = 255;
        hsl[1] = 0;
        hsl[2] = static_cast<uint8_t>(lightness);
        return;
    }
    const double sum = max + min, delta = max - min;
    const double s = lightness <= 128 ? (255 * delta + sum / 2) / sum : (255 * delta + (510 - sum) / 2) / (510 - sum);
    // Only the two distances the maximum's sector needs: each is a division.
    const auto distance = [&](int c) { return ((max - c) * 42.5 + sum / 2) / delta; };
    int h;
    if (r == max) {
        h = static_cast<int>(distance(b) - distance(g));
    } else if (g == max) {
        h = static_cast<int>(85 + distance(r) - distance(b));
    } else {
        h = static_cast<int>(170 + distance(g) - distance(r));
    }
    // Same wrap as in FinishEight: -5 has the low byte 251 and becomes 250, which is -5 + 255.
    if (h < 0) {
        h = ((h & 255) - 1) & 255;
    } else if (h > 255) {
        h = ((h & 255) + 1) & 255;
    }
    hsl[0] = static_cast<uint8_t>(h);
    hsl[1] = ByteOf(s);
    hsl[2] = static_cast<uint8_t>(lightness);
}

void ConvertHSLToRGB(const uint8_t hsl[3], uint8_t bgr[3])
{
    const double h = hsl[0], s = hsl[1], l = hsl[2];
    // Without saturation the hue has no effect, so the 255 that marks no hue is not used as a
    // position.
    if (hsl[1] == 0) {
        bgr[0] = bgr[1] = bgr[2] = hsl[2];
        return;
    }
    // m2 is the highest channel value and m1 the lowest, with l as their mean. Full saturation
    // gives 200 and 0 at lightness 100, and 255 and 145 at lightness 200.
    const double m2 = l <= 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
    const double m1 = 2 * l - m2;
    // Red, green and blue read the same curve a third of the circle apart. At hue 0 red stands at
    // 85.33, on the plateau m2, and green at 0, the foot of the slope.
    bgr[2] = HueValue(m1, m2, h + 85.333333333333333);
    bgr[1] = HueValue(m1, m2, h);
    bgr[0] = HueValue(m1, m2, h - 85.333333333333333);
}

// The windows overlap, so one hue may belong to two colours: 130 lies in both 1 and 2, 60 in both
// 1 and 3.
bool IsHueOfColor(int hue, int colour)
{
    switch (colour) {
    case 0:
        // This window runs through the circle's zero, hence the "or". It also takes in 255, so
        // pixels without a hue count here and under index 4, but not in windows 1 to 3.
        return hue < 16 || hue >= 212;
    case 1:
        return hue >= 50 && hue <= 140;
    case 2:
        return hue >= 120 && hue <= 230;
    case 3:
        return hue >= 16 && hue <= 82;
    case 4:
        return true;
    default:
        LObj::GenerateInternalError("filtercolorcommon", 137);
        return false;
    }
}

void BuildColorLightnessHistogram(const IImage* colourImage, const IImage* hslImage, const IRegion* region, int colour,
    int histogram[256])
{
    std::fill(histogram, histogram + 256, 0);
    // Called for its check alone: a bad index is reported even when the region covers no pixel.
    IsHueOfColor(0, colour);
    const LObj::CPtr<IRGBImageReader> colourReader = GetRGBReader(colourImage);
    const LObj::CPtr<IRGBImageReader> hslReader = GetRGBReader(hslImage);
    const LObj::CPtr<IImageInfo> info = colourImage->GetImageInfo();
    // The bounds come from the colour image, so the HSL image must be at least as large; nothing
    // here compares them.
    const int width = info->GetWidth();
    // Runs beyond the images are clipped: they would read outside the rows.
    const LObj::CRect box = CheckedPointer(region)->GetBoundingRect();
    const int top = std::max(0, box.top), bottom = std::min(info->GetHeight(), box.bottom);
    for (int y = top; y < bottom; ++y) {
        const int16_t* line = region->GetLine(y);
        const CRGBColor* colours = colourReader->GetLine(y);
        const CRGBColor* hsl = hslReader->GetLine(y);
        // A line is a list of begin and end pairs, the end exclusive, closed by RLE_END.
        for (; line[0] != RLE_END; line += 2) {
            const int end = std::min<int>(line[1], width);
            for (int x = std::max<int>(line[0], 0); x < end; ++x) {
                if (IsHueOfColor(hsl[x].Red, colour)) {
                    const CRGBColor& c = colours[x];
                    // Lightness is taken from the colour pixel; the HSL image supplies the hue
                    // alone. A maximum of 200 and a minimum of 51 count in bin 125.
                    ++histogram[(std::max({c.Red, c.Green, c.Blue}) + std::min({c.Red, c.Green, c.Blue})) >> 1];
                }
            }
        }
        // Both rows go back only after their last pixel is read, as colours and hsl point into
        // them.
        colourReader->ReleaseLine(y);
        hslReader->ReleaseLine(y);
    }
    SmoothHistogram(histogram);
}

void SmoothHistogram(int histogram[256])
{
    SmoothPasses(histogram, histogram);
}

void SmoothHistogramCopy(int histogram[512])
{
    SmoothPasses(histogram, histogram + 256);
}

// With a total of 10240 the limit is 2 pixels: a bin of 1 is cleared, a bin of 2 is not. Up to a
// total of 5120 no filled bin falls below the limit.
void SuppressRareHistogramBins(int histogram[256])
{
    double total = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
    }
    // An empty histogram would divide by zero below.
    if (total == 0) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        double p = histogram[i] / total;
        if (p > 0 && p < 1.0 / 5120) {
            p = 0;
        }
        histogram[i] = static_cast<int>(p * total);
    }
}

} // namespace Image
