// "Image.StretchTransformer": resizing to a scale or an exact size; mode 0 averages the covered source area,
// mode 1 mixes the four nearest pixels; bitonal images take the covered majority or the nearest pixel.
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "calllog.h"
#include "coretransformer.h"
#include "gessoerror.h"
#include "imagelimits.h"
#include "imagerows.h"
#include "registry.h"
#include "rounding.h"

namespace Gesso {

namespace {

// Resolves the parameters to a target size, reads the source into a plane of bytes, resamples the
// plane and builds an image of the same colority from it. Exact halving in mode 0 takes an integer
// path, other area averaging works with weighted spans in doubles, and mode 1 uses the nearest
// pixel for bitonal planes and two taps a side for the rest. Bytes are rounded with halves going
// up on both the integer and the double paths, so the two agree.
uint8_t ToByte(double v)
{
    const double r = std::floor(v + 0.5);
    return static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// The parameters resolved against one source. Text only describes them for the log.
struct CTarget {
    CSize Size;
    int XRes = 0;
    int YRes = 0;
    int Mode = 0;
    std::string Text;
};

// Returns the same object under its parameter interface, with separate codes for null and for a
// wrong type.
const Image::IStretchParams* Typed(const LObj::IObject* params)
{
    Require(params != nullptr, 740);
    const Image::IStretchParams* typed = dynamic_cast<const Image::IStretchParams*>(params);
    Require(typed != nullptr, 741);
    return typed;
}

// An exact size takes precedence over a scale, and brings its own resolutions. The mode is passed
// on unchecked; Transform tests it.
CTarget TargetOf(const CSize& source, int xRes, int yRes, const Image::IStretchParams* params)
{
    CTarget target;
    target.Mode = params->GetMode();
    if (params->GetResultSize(target.Size, target.XRes, target.YRes)) {
        Require(target.Size.Width >= 1 && target.Size.Height >= 1, 742);
        target.Text = "size=" + SizeText(target.Size) + " res=" + std::to_string(target.XRes) + "x"
            + std::to_string(target.YRes);
    } else {
        const double f = params->GetScale();
        // The first test also turns away NaN, which compares false; the second turns away
        // infinity.
        Require(f > 0 && std::isfinite(f), 743);
        // A side never shrinks to nothing: 100 x 1 at 0.25 gives 25 x 1, though 0.25 alone would
        // round to 0.
        target.Size = CSize(std::max(1, RoundHalfAway(source.Width * f)), std::max(1, RoundHalfAway(source.Height * f)));
        // Resolutions follow the scale, so the printed size stays about the same: 300 at 0.5
        // becomes 150.
        target.XRes = RoundHalfAway(xRes * f);
        target.YRes = RoundHalfAway(yRes * f);
        target.Text = "scale=" + DoubleText(f);
    }
    target.Text += " mode=" + std::to_string(target.Mode);
    return target;
}

// Source pixels covering result pixel k of n along a side of m pixels: [k·m/n, (k+1)·m/n), with overlaps.
struct CSpan {
    int First = 0;
    // Weights[i] belongs to source pixel First + i.
    std::vector<double> Weights;
};

std::vector<CSpan> AreaSpans(int m, int n)
{
    std::vector<CSpan> spans(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Multiplying before dividing makes the last b exactly m, and b of one span is the same
        // expression as a of the next, so no gap opens between them.
        const double a = double(k) * m / n, b = double(k + 1) * m / n;
        CSpan& span = spans[static_cast<size_t>(k)];
        span.First = std::min(m - 1, static_cast<int>(std::floor(a)));
        for (int i = span.First; i < m && i < b; ++i) {
            const double overlap = std::min(double(i + 1), b) - std::max(double(i), a);
            span.Weights.push_back(std::max(overlap, 0.0));
        }
    }
    return spans;
}

// Area averages of a plane (channels interleaved), one result value per channel, as doubles.
std::vector<double> AreaAverage(const CPlane& in, const CSize& size)
{
    // A pixel's weight is its x overlap times its y overlap, so each source row is first reduced
    // across and then added to sum with its row weight.
    const int c = in.Channels;
    const std::vector<CSpan> xs = AreaSpans(in.Width, size.Width), ys = AreaSpans(in.Height, size.Height);
    std::vector<double> out(static_cast<size_t>(size.Width) * size.Height * c, 0.0);
    std::vector<double> across(static_cast<size_t>(size.Width) * c);
    std::vector<double> sum(across.size());
    for (int y = 0; y < size.Height; ++y) {
        const CSpan& sy = ys[static_cast<size_t>(y)];
        // sum gathers one result row and must start from zero for each.
        std::fill(sum.begin(), sum.end(), 0.0);
        double ySum = 0;
        for (size_t j = 0; j < sy.Weights.size(); ++j) {
            const uint8_t* row = in.Row(sy.First + static_cast<int>(j));
            for (int x = 0; x < size.Width; ++x) {
                const CSpan& sx = xs[static_cast<size_t>(x)];
                for (int ch = 0; ch < c; ++ch) {
                    double v = 0;
                    for (size_t i = 0; i < sx.Weights.size(); ++i) {
                        v += sx.Weights[i] * row[(sx.First + static_cast<int>(i)) * c + ch];
                    }
                    sum[static_cast<size_t>(x) * c + ch] += sy.Weights[j] * v;
                }
            }
            ySum += sy.Weights[j];
        }
        for (int x = 0; x < size.Width; ++x) {
            double xSum = 0;
            for (double w : xs[static_cast<size_t>(x)].Weights) {
                xSum += w;
            }
            for (int ch = 0; ch < c; ++ch) {
                // Dividing by the weights really added makes this a true mean. With one row and
                // pixels 10, 20, 30, 40, 50 reduced to two, the results are (10 + 20 + 15) / 2.5 =
                // 18 and (15 + 40 + 50) / 2.5 = 42.
                out[(static_cast<size_t>(y) * size.Width + x) * c + ch] = sum[static_cast<size_t>(x) * c + ch] / (xSum * ySum);
            }
        }
    }
    return out;
}

// Bilinear source position of result pixel k: (k + 0.5)·m/n − 0.5, clamped to the pixels.
struct CTap {
    // The two neighbouring source pixels; both are the last one at the far end.
    int I0, I1;
    // The share of I1, from 0 up to but not including 1; I0 gets the rest.
    double F;
};

// For m = 2, n = 4 the positions are -0.25, 0.25, 0.75 and 1.25, clamped to 0, 0.25, 0.75 and 1.
// The clamp repeats the border pixels instead of reading beyond them.
std::vector<CTap> Taps(int m, int n)
{
    std::vector<CTap> taps(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double s = std::min(std::max((k + 0.5) * m / n - 0.5, 0.0), double(m - 1));
        const int i0 = static_cast<int>(std::floor(s));
        taps[static_cast<size_t>(k)] = CTap{i0, std::min(i0 + 1, m - 1), s - i0};
    }
    return taps;
}

// Exact halving by area in integers: each result value is the mean of a 2 x 2 block, and
// (a + b + c + d + 2) >> 2 is floor(mean + 0.5), the bytes of the double road.
inline int BlockMean(const uint8_t* top, const uint8_t* bottom, int x, int c)
{
    // x is a byte offset and c the step to the same channel of the next pixel. Values 10, 20, 30,
    // 42 have the mean 25.5 and give 104 >> 2 = 26.
    return (top[x] + top[x + c] + bottom[x] + bottom[x + c] + 2) >> 2;
}

// Gray rows eight results a step: the pairs of a row added in 16-bit lanes.
int HalveGrayRow(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int width)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    const __m128i two = _mm_set1_epi16(2);
    // Each 16-bit lane holds two neighbouring pixels: the mask keeps the left one, the shift
    // brings down the right one. Their sum is at most 510, so adding the other row and 2 cannot
    // overflow the lane.
    const auto pairs = [low](const uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
    };
    int k = 0;
    // Each pass reads 32 bytes of both rows and writes 16 results. The bound on width keeps the
    // loads inside the 2 * width source pixels.
    for (; k + 16 <= width; k += 16) {
        const __m128i a = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pairs(top + 2 * k), pairs(bottom + 2 * k)), two), 2);
        const __m128i b = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(pairs(top + 2 * k + 16), pairs(bottom + 2 * k + 16)), two), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_packus_epi16(a, b));
    }
    // The caller finishes the remaining pixels from here.
    return k;
}

// One-channel rows; bitonal planes hold 255 for black: two black pixels of four give 128, at least half.
void HalveOneChannelRow(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int width, bool bitonal)
{
    // Bitonal rows skip the vector loop, which writes plain means and would leave grays in a plane
    // of 0 and 255.
    for (int k = bitonal ? 0 : HalveGrayRow(top, bottom, to, width); k < width; ++k) {
        const int v = BlockMean(top, bottom, 2 * k, 1);
        // One black pixel of four gives 257 >> 2 = 64 and turns white.
        to[k] = static_cast<uint8_t>(bitonal ? (v >= 128 ? 255 : 0) : v);
    }
}

// The means of the blocks starting at every byte of an RGB row (stride 3), sixteen a step; returns the count done.
int BlockMeansRGB(const uint8_t* top, const uint8_t* bottom, uint8_t* means, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // The bytes are widened to 16 bits first, as four of them and the 2 reach 1022.
    const auto mean = [two](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, d)), two), 2);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        // Three bytes on is the same channel of the next pixel, so the channels never mix.
        const __m128i a = load(top + i), b = load(top + i + 3), c = load(bottom + i), d = load(bottom + i + 3);
        const __m128i low = mean(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero),
            _mm_unpacklo_epi8(d, zero));
        const __m128i high = mean(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero),
            _mm_unpackhi_epi8(d, zero));
        // The means are at most 255, so the saturating pack changes none of them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(means + i), _mm_packus_epi16(low, high));
    }
    return i;
}

// RGB rows: the block means at every pixel in whole vectors, then every second pixel kept.
void HalveRGBRow(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int width, uint8_t* means)
{
    // The last source pixel has no right neighbour, so its three bytes start no block. The loads
    // at i + 3 therefore end within the row's 6 * width bytes. For width 4, n is 21: sixteen means
    // come from one vector step and five from the loop below.
    const int n = (2 * width - 1) * 3;
    for (int i = BlockMeansRGB(top, bottom, means, n); i < n; ++i) {
        means[i] = static_cast<uint8_t>(BlockMean(top, bottom, i, 3));
    }
    // Means starting at odd pixels straddle two blocks and are dropped; the wanted ones lie 6
    // bytes apart.
    for (int k = 0; k < width; ++k) {
        std::memcpy(to + 3 * k, means + 6 * k, 3);
    }
}

// Planes of three channels are RGB; bitonal ones have one.
void HalveByArea(const CPlane& in, CPlane& out, bool bitonal)
{
    // One scratch row serves all result rows; one-channel planes need none.
    std::vector<uint8_t> means(in.Channels == 3 ? static_cast<size_t>(in.Width) * 3 : 0);
    for (int y = 0; y < out.Height; ++y) {
        // Both rows exist because the caller takes this path only when the source is exactly twice
        // the result on each side.
        const uint8_t* top = in.Row(2 * y);
        const uint8_t* bottom = in.Row(2 * y + 1);
        if (in.Channels == 3) {
            HalveRGBRow(top, bottom, out.Row(y), out.Width, means.data());
        } else {
            HalveOneChannelRow(top, bottom, out.Row(y), out.Width, bitonal);
        }
    }
}

// The order of the tests matters: the empty source must leave before anything divides or indexes
// by its sides, and exact halving must come before the general averaging that would also accept
// it.
CPlane Stretch(const CPlane& in, const CSize& size, int mode, bool bitonal)
{
    CPlane out;
    out.Width = size.Width;
    out.Height = size.Height;
    out.Channels = in.Channels;
    out.Data.assign(static_cast<size_t>(size.Width) * size.Height * in.Channels, 0);
    if (in.Width == 0 || in.Height == 0) {
        return out; // nothing to sample: white
    }
    if (mode == 0 && in.Width == 2 * size.Width && in.Height == 2 * size.Height) {
        HalveByArea(in, out, bitonal);
        return out;
    }
    if (mode == 0) {
        const std::vector<double> averages = AreaAverage(in, size);
        for (size_t i = 0; i < averages.size(); ++i) {
            // Bitonal planes hold 255 for black: black where at least half the footprint is black.
            out.Data[i] = bitonal ? (averages[i] >= 127.5 ? 255 : 0) : ToByte(averages[i]);
        }
        return out;
    }
    const int c = in.Channels;
    // Mixing would make grays, so a bitonal result pixel copies the source pixel under its centre.
    // From 3 pixels to 2, the centres fall at 0.75 and 2.25 and pick pixels 0 and 2.
    if (bitonal) {
        for (int y = 0; y < size.Height; ++y) {
            const int sy = std::min(in.Height - 1, static_cast<int>(std::floor((y + 0.5) * in.Height / size.Height)));
            for (int x = 0; x < size.Width; ++x) {
                const int sx = std::min(in.Width - 1, static_cast<int>(std::floor((x + 0.5) * in.Width / size.Width)));
                out.Row(y)[x] = in.Row(sy)[sx];
            }
        }
        return out;
    }
    const std::vector<CTap> xs = Taps(in.Width, size.Width), ys = Taps(in.Height, size.Height);
    for (int y = 0; y < size.Height; ++y) {
        const CTap& ty = ys[static_cast<size_t>(y)];
        const uint8_t* r0 = in.Row(ty.I0);
        const uint8_t* r1 = in.Row(ty.I1);
        uint8_t* to = out.Row(y);
        for (int x = 0; x < size.Width; ++x) {
            const CTap& tx = xs[static_cast<size_t>(x)];
            for (int ch = 0; ch < c; ++ch) {
                // The two rows are mixed across first and then with each other, rounding only once
                // at the end. With tx.F = 0.25 and ty.F = 0.5, the pairs 10, 20 and 30, 50 give
                // 12.5 and 35, then 23.75, stored as 24.
                const double top = (1 - tx.F) * r0[tx.I0 * c + ch] + tx.F * r0[tx.I1 * c + ch];
                const double bottom = (1 - tx.F) * r1[tx.I0 * c + ch] + tx.F * r1[tx.I1 * c + ch];
                to[x * c + ch] = ToByte((1 - ty.F) * top + ty.F * bottom);
            }
        }
    }
    return out;
}

} // namespace

// Keeps no state of its own. All three methods get the size from TargetOf, so the image, the
// converter and the size told in advance agree for the same source size and parameters.
class CStretchTransformer final : public CCoreTransformer {
public:
    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters) override
    {
        Require(image != nullptr, 744);
        const Image::IStretchParams* typed = Typed(params);
        AppendConverter(image, params, converters);
        LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        const CTarget target = TargetOf(SizeOf(image), info->GetHorizontalResolution(), info->GetVerticalResolution(), typed);
        Require(target.Mode == 0 || target.Mode == 1, 745);
        const int colority = image->GetColority();
        // Tested before Stretch allocates, since a large scale can ask for a huge result from a
        // small source.
        CheckImageSize(colority, target.Size.Width, target.Size.Height);
        const CPlane stretched = Stretch(ReadPlane(image), target.Size, target.Mode, colority == Image::C_BW);
        // The result is set only once the new image is built, so a failure in an earlier step
        // leaves the caller's pointer as it was.
        result = ImageFromPlane(colority, stretched, ResultInfo(image, target.Size, target.XRes, target.YRes).Ptr());
        Log("Image.StretchTransformer", image, target.Size, target.Text, converters != nullptr);
    }

    LObj::CPtr<Image::ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override
    {
        // Only the size is used here, so the resolutions are passed as 0; the mode is not tested.
        const CTarget target = TargetOf(sourceSize, 0, 0, Typed(params));
        return Creator()->CreateScaling(sourceSize, target.Size);
    }

    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override
    {
        // Null parameters are an answer here, not an error, and resultSize stays untouched.
        // Parameters of a wrong type still fail in Typed.
        if (params == nullptr) {
            return false;
        }
        resultSize = TargetOf(sourceSize, 0, 0, Typed(params)).Size;
        return true;
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(StretchTransformer, Gesso::CStretchTransformer)
