// The colour filtration steps.
#include "colorfilter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "algorithms/filtercolorcommon.h"
#include "algorithms/histogramclusterizer.h"
#include "common/lazyimage.h"
#include "common/runbyname.h"
#include "filtercolorbinarizationfetcher.h"
#include "hslimagefetcher.h"
#include "ibwpixelreplacementparams.h"
#include "rgbbackgroundfetcher.h"
#include "rgbdynrangeimagefetcher.h"
#include "rgbfiltercolorfetcher.h"
#include "rgbprefiltercolorfetcher.h"

namespace Image {

// Filters one colour of an RGB image inside a region, as a chain in which each step feeds the
// next. Run smooths the pixels at once, derives an HSL image from the smoothed ones and passes
// both on to the later steps, as far as the mode asks. Those steps return lazy images, but the
// histograms, tables and thresholds they depend on are computed while the chain is built. Image,
// region, colour index and mode are fixed here and shared by the steps; index 4 is an internal
// error, as the lightness stretch takes 4 to mean every hue.
CColorFilter::CColorFilter(const IImage* image, const IRegion* region, int colorIndex, int mode)
    : image(image), region(region), colorIndex(colorIndex), mode(mode)
{
    if (image == nullptr || image->GetColority() != C_RGB) {
        LObj::GenerateInternalError("colorfilter", 30);
    }
    if (region == nullptr) {
        LObj::GenerateInternalError("colorfilter", 33);
    }
    if (colorIndex == 4) {
        LObj::GenerateInternalError("colorfilter", 36);
    }
}

void CColorFilter::Run(LObj::CPtr<IImage>& result)
{
    const LObj::CPtr<IImage> a = SmoothByLightness(image.Ptr());
    const LObj::CPtr<IImage> b = CreateHSLImage(a.Ptr());
    // The stretch covers every hue here, so the result does not depend on the colour index; only
    // the dark mark step stretches for one colour.
    const LObj::CPtr<IImage> c = StretchLightness(a.Ptr(), b.Ptr(), 4);
    const LObj::CPtr<IImage> d = PreFilterColor(c.Ptr(), b.Ptr());
    if (mode == 2) {
        result = d;
        return;
    }
    const LObj::CPtr<IImage> e = FilterColor(d.Ptr());
    if (mode == 0) {
        result = e;
        return;
    }
    const LObj::CPtr<IImage> marks = ApplyColorityConversionToRLE(e.Ptr(), 35);
    // The marks come from the fully filtered image, but they are applied to the stretched image c,
    // which the pre-filter has not touched.
    result = ExtractDarkMarks(c.Ptr(), marks.Ptr());
}

namespace {

// Sums of the 9 x 9 window's pixels whose lightness lies within 10 of the centre's, for the columns [x0, x1) of
// row y, from the planes of lightness and of the three channels. One window offset at a time along the row, so
// that the inner loop runs over plain arrays; 81 pixels of 255 fit 16 bits.
void SumGatedWindows(const std::vector<uint8_t> planes[4], int width, int height, int y, int x0, int x1,
    std::vector<uint16_t> sums[4])
{
    for (int i = 0; i < 4; ++i) {
        std::fill(sums[i].begin() + x0, sums[i].begin() + x1, 0);
    }
    const uint8_t* centre = planes[3].data() + static_cast<size_t>(y) * width;
    uint16_t* sb = sums[0].data();
    uint16_t* sg = sums[1].data();
    uint16_t* sr = sums[2].data();
    uint16_t* count = sums[3].data();
    for (int v = std::max(y - 4, 0); v < std::min(height, y + 5); ++v) {
        const size_t row = static_cast<size_t>(v) * width;
        for (int dx = -4; dx <= 4; ++dx) {
            // Keeps x + dx inside the row, so windows at the border shrink instead of reading
            // outside. With width 100, dx = -4 starts no earlier than x = 4 and dx = 4 ends before
            // x = 96.
            const int from = std::max(x0, -dx), to = std::min(x1, width - dx);
            // The pointers are shifted by dx, so index x reads the neighbour at x + dx while the
            // sums and the centre stay indexed by x.
            const uint8_t* b = planes[0].data() + row + dx;
            const uint8_t* g = planes[1].data() + row + dx;
            const uint8_t* r = planes[2].data() + row + dx;
            const uint8_t* l = planes[3].data() + row + dx;
            int x = from;
#ifdef __SSE2__
            // Sixteen pixels a step: |l - centre| <= 10 as a byte mask, the kept bytes widened into the sums.
            const __m128i ten = _mm_set1_epi8(10), zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
            for (; x + 16 <= to; x += 16) {
                const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + x));
                const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + x));
                // Unsigned saturating subtraction gives 0 in one of the two directions, so the OR
                // is the absolute difference without overflow in a byte.
                const __m128i distance = _mm_or_si128(_mm_subs_epu8(lv, cv), _mm_subs_epu8(cv, lv));
                // Taking off 10 with saturation leaves 0 exactly for distances up to 10: lightness
                // 200 against 188 leaves 2 and is dropped, 198 against 188 leaves 0 and is kept.
                const __m128i keep = _mm_cmpeq_epi8(_mm_subs_epu8(distance, ten), zero);
                uint16_t* targets[4] = { sb + x, sg + x, sr + x, count + x };
                const __m128i values[4] = { _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), keep),
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x)), keep),
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x)), keep), _mm_and_si128(one, keep) };
                for (int c = 0; c < 4; ++c) {
                    __m128i* low = reinterpret_cast<__m128i*>(targets[c]);
                    __m128i* high = reinterpret_cast<__m128i*>(targets[c] + 8);
                    _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(values[c], zero)));
                    _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(values[c], zero)));
                }
            }
#endif
            // Finishes the columns left over from the steps of sixteen, or does them all without
            // SSE2. The gate must stay the same as in the vector loop, or the result would depend
            // on a pixel's column.
            for (; x < to; ++x) {
                const int d = l[x] - centre[x];
                const uint16_t keep = static_cast<uint16_t>(d >= -10 && d <= 10 ? 0xFFFF : 0);
                sb[x] = static_cast<uint16_t>(sb[x] + (b[x] & keep));
                sg[x] = static_cast<uint16_t>(sg[x] + (g[x] & keep));
                sr[x] = static_cast<uint16_t>(sr[x] + (r[x] & keep));
                count[x] = static_cast<uint16_t>(count[x] + (keep & 1));
            }
        }
    }
}

} // namespace

LObj::CPtr<IImage> CColorFilter::SmoothByLightness(const IImage* source) const
{
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    const LObj::CPtr<IImage> result =
        CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(source);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    // Blue, green, red and lightness planes of the whole image, read once.
    const size_t area = static_cast<size_t>(width) * height;
    // The windows read these planes and not the output, so rows already smoothed do not influence
    // the rows below them.
    std::vector<uint8_t> planes[4];
    for (std::vector<uint8_t>& plane : planes) {
        plane.resize(area);
    }
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(row);
        const size_t at = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            planes[0][at + x] = p[3 * x], planes[1][at + x] = p[3 * x + 1], planes[2][at + x] = p[3 * x + 2];
            planes[3][at + x] = static_cast<uint8_t>(PixelLightness(row[x]));
        }
        reader->ReleaseLine(y);
    }
    std::vector<uint16_t> sums[4];
    for (std::vector<uint16_t>& s : sums) {
        s.resize(static_cast<size_t>(width));
    }
    // Start and end pairs for one line. Runs separated by gaps number at most (width + 1) / 2,
    // which leaves room for the end marker: width 5 has at most 3 such runs and gets 5 pairs.
    std::vector<int16_t> runs(2 * static_cast<size_t>((width + 3) / 2 + 1));
    for (int y = 0; y < height; ++y) {
        const CRGBColor* from = reader->GetLine(y);
        CRGBColor* out = writer->GetLineBuffer(y);
        // The whole row is copied first, so pixels outside the region keep their source colour.
        std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
        reader->ReleaseLine(y);
        RLELineCut(region->GetLine(y), 0, width, runs.data(), 0);
        if (runs[0] != RLE_END) {
            // Steps back over the end marker to the last run, which exists only on a line that is
            // not empty. The sums then cover one span from the first run's start to the last run's
            // end, gaps included.
            const int16_t* last = RLESkipLine(runs.data()) - 4;
            SumGatedWindows(planes, width, height, y, runs[0], last[1], sums);
        }
        for (const int16_t* run = runs.data(); run[0] != RLE_END; run += 2) {
            for (int x = run[0]; x < run[1]; ++x) {
                // The pixel itself always counts.
                const int n = sums[3][x];
                out[x] = CRGBColor{static_cast<uint8_t>(sums[0][x] / n), static_cast<uint8_t>(sums[1][x] / n),
                    static_cast<uint8_t>(sums[2][x] / n)};
            }
        }
        writer->ReleaseLine(y);
    }
    return result;
}

LObj::CPtr<IImage> CColorFilter::CreateHSLImage(const IImage* source) const
{
    return LazyImage(new CHSLImageFetcher(source, region.Ptr()));
}

// Takes the lowest and highest occupied bins of the lightness histogram as the range to stretch.
// The colour image serves only the histogram; the lazy result is built from the HSL image.
LObj::CPtr<IImage> CColorFilter::StretchLightness(const IImage* colorImage, const IImage* hslImage, int c) const
{
    int h[256];
    BuildColorLightnessHistogram(colorImage, hslImage, region.Ptr(), c, h);
    // For a single colour, rare bins are suppressed before the ends are searched, so that they do
    // not set the range. With every hue counted the histogram is used as it is.
    if (c != 4) {
        SuppressRareHistogramBins(h);
    }
    int low = 0;
    while (low < 256 && h[low] == 0) {
        ++low;
    }
    int high = 255;
    while (high > low && h[high] == 0) {
        --high;
    }
    // An empty histogram ends with low 256 and high 255, a single occupied bin with low equal to
    // high. Both fall back to the full range, so the fetcher never gets a range of zero width.
    if (low >= high) {
        low = 0, high = 255;
    }
    return LazyImage(new CRGBDynRangeImageFetcher(hslImage, region.Ptr(), low, high));
}

// Fills the weight table indexed by chroma. Modes 0 and 1 use a fixed square law, where chroma 30
// gives 300; otherwise the table is exponential, with a base fitted to the chromas present in the
// image.
void CColorFilter::BuildPreFilterTable(const IImage* colorImage, const IImage* hslImage, double table[256]) const
{
    if (mode == 0 || mode == 1) {
        for (int i = 0; i < 256; ++i) {
            table[i] = (i * i) * (1.0 / 3);
        }
        return;
    }
    int64_t h[256] = {};
    const LObj::CPtr<IRGBImageReader> colours = GetRGBReader(colorImage);
    const LObj::CPtr<IRGBImageReader> hsl = GetRGBReader(hslImage);
    const LObj::CPtr<IImageInfo> info = colorImage->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    const LObj::CRect box = region->GetBoundingRect();
    std::vector<int16_t> runs(2 * static_cast<size_t>((width + 3) / 2 + 1));
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, height); ++y) {
        const CRGBColor* c = colours->GetLine(y);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(hsl->GetLine(y));
        RLELineCut(region->GetLine(y), 0, width, runs.data(), 0);
        for (const int16_t* run = runs.data(); run[0] != RLE_END; run += 2) {
            for (int x = run[0]; x < run[1]; ++x) {
                if (PassesHueWindow(p[3 * x + 2], colorIndex)) {
                    // Run passes the stretched image as the colour image, so the lightness here is
                    // the stretched one, while the HSL bytes date from before the stretch.
                    ++h[FilterChroma(p[3 * x + 1], PixelLightness(c[x]))];
                }
            }
        }
        hsl->ReleaseLine(y);
        colours->ReleaseLine(y);
    }
    // k is the first empty chroma bin, not the highest occupied one: with bins 0 to 49 filled, 50
    // empty and 51 filled, k is 50.
    int k = 0;
    while (k < 256 && h[k] != 0) {
        ++k;
    }
    // No pixel of the hue (k = 0) makes the base infinite; the pre-filter clamps before converting.
    const double base = std::max(std::pow(10.0, 10.0 / k), 1.15);
    for (int i = 0; i < 256; ++i) {
        table[i] = std::pow(base, i);
    }
}

LObj::CPtr<IImage> CColorFilter::PreFilterColor(const IImage* colorImage, const IImage* hslImage) const
{
    double table[256];
    BuildPreFilterTable(colorImage, hslImage, table);
    return LazyImage(new CRGBPreFilterColorFetcher(colorImage, hslImage, region.Ptr(), colorIndex, table));
}

LObj::CPtr<IImage> CColorFilter::FilterColor(const IImage* source) const
{
    const auto params = CreateObject<IBinarizationParams>(L"Image.BinarizationParams");
    // The mask is binarized from the pre-filtered image itself, with the parameter object left as
    // created.
    const LObj::CPtr<IImage> mask = ApplyMainBinarizer(source, params.Ptr(), nullptr);
    return LazyImage(new CRGBFilterColorFetcher(source, mask.Ptr(), region.Ptr(), colorIndex));
}

// Clusters a smoothed copy of the histogram and picks a threshold around 120 from the first
// cluster that reaches beyond it. The search relies on the clusters being in ascending order.
int CColorFilter::ChooseDarkMarkThreshold(const int histogram[256], int)
{
    int buffer[512];
    // Smoothing changes the copy only; the caller's histogram is read again below to find occupied
    // bins.
    std::memcpy(buffer, histogram, 256 * sizeof(int));
    SmoothHistogramCopy(buffer);
    LObj::CArray<CHistogramCluster> clusters;
    ClusterizeHistogram(buffer, 256, clusters);
    int k = 0;
    while (k < clusters.Size() && clusters[k].last <= 120) {
        ++k;
    }
    if (k == clusters.Size()) {
        return 120;
    }
    const CHistogramCluster& K = clusters[k];
    // The cluster lies wholly above 120, so the threshold moves up to the first occupied bin: with
    // K.first 150 and a count in bin 131 but none from 120 to 130, the result is 131.
    if (K.first > 120) {
        for (int b = 120; b < K.first; ++b) {
            if (histogram[b] != 0) {
                return b;
            }
        }
        return K.first;
    }
    // From here on cluster k straddles 120, with first <= 120 < last. On equal peaks the earlier
    // cluster counts as the highest.
    int highest = 0;
    for (int i = 1; i < clusters.Size(); ++i) {
        if (clusters[i].peakCount > clusters[highest].peakCount) {
            highest = i;
        }
    }
    if (highest == k) {
        return K.first;
    }
    // Neighbours touch when they share a border bin.
    const bool touches = (k > 0 && clusters[k - 1].last == K.first) || (k + 1 < clusters.Size() && clusters[k + 1].first == K.last);
    if (touches) {
        // Takes the edge nearer to 120: a cluster from 100 to 150 gives 100, as 20 < 30. A tie
        // goes to the upper edge, so 100 to 140 gives 140.
        return 120 - K.first < K.last - 120 ? K.first : K.last;
    }
    return K.last;
}

// First whitens the marked pixels inside the region, then measures the lightness of the chosen
// colour on what remains, so the marks themselves do not shift the threshold.
LObj::CPtr<IImage> CColorFilter::ExtractDarkMarks(const IImage* colorImage, const IImage* marks) const
{
    const auto paint = CreateObject<IReplacePaintRegions>(L"Image.ReplacePaintRegions");
    paint->AddRegion(region.Ptr(), CColor::White(), 0);
    LObj::CPtr<IImage> p;
    ApplyBWPixelReplacement(p, colorImage, marks, paint.Ptr());
    // The HSL image has to be rebuilt, since the earlier one still describes the pixels before
    // they were whitened.
    const LObj::CPtr<IImage> q = CreateHSLImage(p.Ptr());
    const LObj::CPtr<IImage> s = StretchLightness(p.Ptr(), q.Ptr(), colorIndex);
    int h[256];
    BuildColorLightnessHistogram(s.Ptr(), q.Ptr(), region.Ptr(), colorIndex, h);
    // Must precede the threshold choice, which looks for bins that are not zero and would
    // otherwise stop at a rare one.
    SuppressRareHistogramBins(h);
    const int t = ChooseDarkMarkThreshold(h, 256);
    const LObj::CPtr<IImage> g = LazyImage(new CFilterColorBinarizationFetcher(s.Ptr(), q.Ptr(), region.Ptr(), colorIndex, t));
    // The final image combines the colour image as it was before whitening, the marks and the new
    // binarization.
    return LazyImage(new CRGBBackgroundFetcher(colorImage, marks, g.Ptr(), region.Ptr()));
}

// Packs the replacement image and the paint regions into a parameter object and runs the
// transformer by its registered name, without a coordinates converter.
void ApplyBWPixelReplacement(LObj::CPtr<IImage>& result, const IImage* image, const IImage* replacementImage,
    IReplacePaintRegions* paintRegions)
{
    const auto params = CreateObject<IBWPixelReplacementParams>(L"Image.BWPixelReplacementParams");
    params->SetMode(0);
    params->SetImage(replacementImage);
    params->SetPaintRegions(paintRegions);
    const LObj::IObject* object = params.Ptr();
    ApplyTransformer(result, image, L"Image.BWPixelReplacementTransformer", object, nullptr);
}

} // namespace Image
