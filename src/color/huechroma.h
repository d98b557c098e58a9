// The integer HSL of histogram equalization and colour suppression: hue, chroma and max + min of a pixel in
// 32-bit integers, and the way back in Q15 fixed point (32768 = 1). Hue 0..255 around the circle, red at 0.
#pragma once
#include <cstdint>

namespace Image {

// bgr: blue, green, red. Saturation and lightness are formed by the callers from maxPlusMin and chroma.
inline void ConvertRGBToHueChroma(const uint8_t bgr[3], int32_t& maxPlusMin, int32_t& chroma, uint8_t& hue)
{
    const int32_t b = bgr[0], g = bgr[1], r = bgr[2];
    int32_t sector, difference;
    // The cases and their ties exactly as the table has them.
    if (r < b) {
        if (r >= g) {
            chroma = b - g, maxPlusMin = b + g, sector = 4, difference = r - g;
        } else if (b >= g) {
            chroma = b - r, maxPlusMin = b + r, sector = 4, difference = r - g;
        } else {
            chroma = g - r, maxPlusMin = g + r, sector = 2, difference = b - r;
        }
    } else if (r < g) {
        chroma = g - b, maxPlusMin = b + g, sector = 2, difference = b - r;
    } else if (b >= g) {
        chroma = r - g, maxPlusMin = g + r, sector = 6, difference = g - b;
    } else {
        chroma = r - b, maxPlusMin = b + r, sector = 0, difference = g - b;
    }
    // 1398101 = 2^23 / 6: a sixth of the circle is 256 / 6 hue steps.
    hue = chroma == 0 ? 0 : static_cast<uint8_t>((difference * 1398101 / chroma + sector * 1398101) >> 15);
}

// Saturation from maxPlusMin and chroma, rounded: 0 for no chroma.
inline int32_t SaturationOf(int32_t maxPlusMin, int32_t chroma)
{
    if (chroma == 0) {
        return 0;
    }
    const int32_t d = maxPlusMin <= 255 ? maxPlusMin : 510 - maxPlusMin;
    return (255 * chroma + d / 2) / d;
}

// hsl: hue, saturation, lightness.
inline void ConvertHSLToRGBQ15(const uint8_t hsl[3], uint8_t bgr[3])
{
    const int32_t s = hsl[1] * 32768 / 255, l = hsl[2] * 32768 / 255, h = hsl[0] * 128;
    const int32_t q = l < 16384 ? ((s + 32768) * l) >> 15 : l - ((l * s) >> 15) + s;
    const int32_t p = 2 * l - q;
    const auto channel = [p, q](int32_t t) {
        int32_t f;
        if (t < 5461) {
            f = p + (((q - p) * t * 6) >> 15);
        } else if (t < 16384) {
            f = q;
        } else if (t < 21845) {
            f = p + (((q - p) * (21845 - t) * 6) >> 15);
        } else {
            f = p;
        }
        return static_cast<uint8_t>((f * 255 + 16384) >> 15);
    };
    int32_t red = h + 10922;
    if (red > 32768) {
        red -= 32768;
    }
    int32_t blue = h - 10922;
    if (blue < 0) {
        blue += 32768;
    }
    bgr[2] = channel(red);
    bgr[1] = channel(h);
    bgr[0] = channel(blue);
}

} // namespace Image
