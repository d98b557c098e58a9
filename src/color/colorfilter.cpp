// The colour filtration steps.
#include "colorfilter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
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
    result = ExtractDarkMarks(c.Ptr(), marks.Ptr());
}

LObj::CPtr<IImage> CColorFilter::SmoothByLightness(const IImage* source) const
{
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    const LObj::CPtr<IImage> result =
        CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(source);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    // The lightness of every pixel, once.
    std::vector<uint8_t> lightness(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        for (int x = 0; x < width; ++x) {
            lightness[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(PixelLightness(row[x]));
        }
        reader->ReleaseLine(y);
    }
    std::vector<int16_t> runs(2 * static_cast<size_t>((width + 3) / 2 + 1));
    for (int y = 0; y < height; ++y) {
        const int top = std::max(y - 4, 0), bottom = std::min(height, y + 5);
        const uint8_t* rows[9];
        for (int r = top; r < bottom; ++r) {
            rows[r - top] = reinterpret_cast<const uint8_t*>(reader->GetLine(r));
        }
        const CRGBColor* from = reinterpret_cast<const CRGBColor*>(rows[y - top]);
        CRGBColor* out = writer->GetLineBuffer(y);
        std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
        RLELineCut(region->GetLine(y), 0, width, runs.data(), 0);
        for (const int16_t* run = runs.data(); run[0] != RLE_END; run += 2) {
            for (int x = run[0]; x < run[1]; ++x) {
                const int l0 = lightness[static_cast<size_t>(y) * width + x];
                const int x0 = std::max(x - 4, 0), x1 = std::min(width, x + 5);
                int sums[3] = { 0, 0, 0 }, count = 0;
                for (int r = top; r < bottom; ++r) {
                    const uint8_t* l = &lightness[static_cast<size_t>(r) * width];
                    const uint8_t* p = rows[r - top];
                    for (int i = x0; i < x1; ++i) {
                        if (std::abs(l[i] - l0) <= 10) {
                            sums[0] += p[3 * i], sums[1] += p[3 * i + 1], sums[2] += p[3 * i + 2];
                            ++count;
                        }
                    }
                }
                out[x] = CRGBColor{static_cast<uint8_t>(sums[0] / count), static_cast<uint8_t>(sums[1] / count),
                    static_cast<uint8_t>(sums[2] / count)};
            }
        }
        for (int r = top; r < bottom; ++r) {
            reader->ReleaseLine(r);
        }
        writer->ReleaseLine(y);
    }
    return result;
}

LObj::CPtr<IImage> CColorFilter::CreateHSLImage(const IImage* source) const
{
    return LazyImage(new CHSLImageFetcher(source, region.Ptr()));
}

LObj::CPtr<IImage> CColorFilter::StretchLightness(const IImage* colorImage, const IImage* hslImage, int c) const
{
    int h[256];
    BuildColorLightnessHistogram(colorImage, hslImage, region.Ptr(), c, h);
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
    if (low >= high) {
        low = 0, high = 255;
    }
    return LazyImage(new CRGBDynRangeImageFetcher(hslImage, region.Ptr(), low, high));
}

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
                    ++h[FilterChroma(p[3 * x + 1], PixelLightness(c[x]))];
                }
            }
        }
        hsl->ReleaseLine(y);
        colours->ReleaseLine(y);
    }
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
    const LObj::CPtr<IImage> mask = ApplyMainBinarizer(source, params.Ptr(), nullptr);
    return LazyImage(new CRGBFilterColorFetcher(source, mask.Ptr(), region.Ptr(), colorIndex));
}

int CColorFilter::ChooseDarkMarkThreshold(const int histogram[256], int)
{
    int buffer[512];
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
    if (K.first > 120) {
        for (int b = 120; b < K.first; ++b) {
            if (histogram[b] != 0) {
                return b;
            }
        }
        return K.first;
    }
    int highest = 0;
    for (int i = 1; i < clusters.Size(); ++i) {
        if (clusters[i].peakCount > clusters[highest].peakCount) {
            highest = i;
        }
    }
    if (highest == k) {
        return K.first;
    }
    const bool touches = (k > 0 && clusters[k - 1].last == K.first) || (k + 1 < clusters.Size() && clusters[k + 1].first == K.last);
    if (touches) {
        return 120 - K.first < K.last - 120 ? K.first : K.last;
    }
    return K.last;
}

LObj::CPtr<IImage> CColorFilter::ExtractDarkMarks(const IImage* colorImage, const IImage* marks) const
{
    const auto paint = CreateObject<IReplacePaintRegions>(L"Image.ReplacePaintRegions");
    paint->AddRegion(region.Ptr(), CColor::White(), 0);
    LObj::CPtr<IImage> p;
    ApplyBWPixelReplacement(p, colorImage, marks, paint.Ptr());
    const LObj::CPtr<IImage> q = CreateHSLImage(p.Ptr());
    const LObj::CPtr<IImage> s = StretchLightness(p.Ptr(), q.Ptr(), colorIndex);
    int h[256];
    BuildColorLightnessHistogram(s.Ptr(), q.Ptr(), region.Ptr(), colorIndex, h);
    SuppressRareHistogramBins(h);
    const int t = ChooseDarkMarkThreshold(h, 256);
    const LObj::CPtr<IImage> g = LazyImage(new CFilterColorBinarizationFetcher(s.Ptr(), q.Ptr(), region.Ptr(), colorIndex, t));
    return LazyImage(new CRGBBackgroundFetcher(colorImage, marks, g.Ptr(), region.Ptr()));
}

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
