// Byte HSL and the lightness histograms. The conversions run in double precision per pixel, with no tables.
#include "filtercolorcommon.h"
#include <algorithm>
#include <cstring>

namespace Image {

namespace {

inline uint8_t ByteOf(double v) { return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v))); }

// One channel of the way back: a hue position on the circle of 255.
inline uint8_t HueValue(double m1, double m2, double h)
{
    if (h < 0) {
        h += 255;
    } else if (h > 255) {
        h -= 255;
    }
    double v;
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

void SmoothPasses(const int* in, int* out)
{
    int t[256];
    if (out != in) {
        std::memcpy(out, in, sizeof(t));
    }
    for (int pass = 0; pass < 5; ++pass) {
        std::memcpy(t, out, sizeof(t));
        out[0] = (2 * t[0] + t[1]) / 3;
        out[255] = (2 * t[255] + t[254]) / 3;
        for (int i = 1; i < 255; ++i) {
            out[i] = (t[i - 1] + 2 * t[i] + t[i + 1]) / 4;
        }
    }
}

} // namespace

void ConvertRGBToHSL(const uint8_t bgr[3], uint8_t hsl[3])
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int lightness = (max + min) >> 1;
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
    if (hsl[1] == 0) {
        bgr[0] = bgr[1] = bgr[2] = hsl[2];
        return;
    }
    const double m2 = l <= 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
    const double m1 = 2 * l - m2;
    bgr[2] = HueValue(m1, m2, h + 85.333333333333333);
    bgr[1] = HueValue(m1, m2, h);
    bgr[0] = HueValue(m1, m2, h - 85.333333333333333);
}

bool IsHueOfColor(int hue, int colour)
{
    switch (colour) {
    case 0:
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
    IsHueOfColor(0, colour);
    const LObj::CPtr<IRGBImageReader> colourReader = GetRGBReader(colourImage);
    const LObj::CPtr<IRGBImageReader> hslReader = GetRGBReader(hslImage);
    const LObj::CPtr<IImageInfo> info = colourImage->GetImageInfo();
    const int width = info->GetWidth();
    // Runs beyond the images are clipped: they would read outside the rows.
    const LObj::CRect box = CheckedPointer(region)->GetBoundingRect();
    const int top = std::max(0, box.top), bottom = std::min(info->GetHeight(), box.bottom);
    for (int y = top; y < bottom; ++y) {
        const int16_t* line = region->GetLine(y);
        const CRGBColor* colours = colourReader->GetLine(y);
        const CRGBColor* hsl = hslReader->GetLine(y);
        for (; line[0] != RLE_END; line += 2) {
            const int end = std::min<int>(line[1], width);
            for (int x = std::max<int>(line[0], 0); x < end; ++x) {
                if (IsHueOfColor(hsl[x].Red, colour)) {
                    const CRGBColor& c = colours[x];
                    ++histogram[(std::max({c.Red, c.Green, c.Blue}) + std::min({c.Red, c.Green, c.Blue})) >> 1];
                }
            }
        }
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

void SuppressRareHistogramBins(int histogram[256])
{
    double total = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
    }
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
