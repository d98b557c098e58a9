// Value types shared by the image core and its modules: sizes, points, pixels and the colour record.
#pragma once
#include <cstdint>
#include <loamobj/platform.h>

#define GESSO_API __attribute__((visibility("default")))

struct CSize {
    int32_t Width = 0;
    int32_t Height = 0;
    CSize() = default;
    CSize(int32_t w, int32_t h) : Width(w), Height(h) {}
    bool operator==(const CSize& o) const { return Width == o.Width && Height == o.Height; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
};

struct CFPoint {
    double x = 0.0;
    double y = 0.0;
    CFPoint() = default;
    CFPoint(double x, double y) : x(x), y(y) {}
    bool operator==(const CFPoint& o) const { return x == o.x && y == o.y; }
};

namespace Image {

enum TColority { C_BW = 0, C_Gray = 1, C_RGB = 2 };

// Ink density: 0 = paper white, 255 = black.
struct CGrayColor {
    uint8_t Value;
};

// 255 = full brightness; memory order blue, green, red.
struct CRGBColor {
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
};

static_assert(sizeof(CGrayColor) == 1, "gray rows are read as bytes");
static_assert(sizeof(CRGBColor) == 3, "RGB rows are read as bytes");

enum TBWColor { BWC_Black = 0, BWC_White = 1 };

// Ink density of a colour in Q15 fixed point.
inline uint8_t InkDensityOf(uint8_t b, uint8_t g, uint8_t r)
{
    return static_cast<uint8_t>(255 - ((3735 * b + 19235 * g + 9798 * r + 16384) >> 15));
}

// A 12-byte colour record; Packed is 0x00BBGGRR, 0xFFFFFFFF meaning "not set".
struct CColor {
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
    uint8_t InkDensity;
    int32_t IsLight;
    uint32_t Packed;

    CColor() { *this = FromPacked(0xFFFFFFFFu); }

    static CColor FromBGR(uint8_t b, uint8_t g, uint8_t r)
    {
        return Make(b, g, r, static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16));
    }
    // The packed field is kept as given.
    static CColor FromPacked(uint32_t packed)
    {
        return Make(static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed), packed);
    }
    static CColor White() { return FromBGR(255, 255, 255); }
    static CColor Black() { return FromBGR(0, 0, 0); }

    bool operator==(const CColor& o) const
    {
        return Blue == o.Blue && Green == o.Green && Red == o.Red && InkDensity == o.InkDensity && IsLight == o.IsLight
            && Packed == o.Packed;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }

private:
    static CColor Make(uint8_t b, uint8_t g, uint8_t r, uint32_t packed)
    {
        CColor c(0);
        c.Blue = b;
        c.Green = g;
        c.Red = r;
        c.InkDensity = InkDensityOf(b, g, r);
        c.IsLight = c.InkDensity < 127 ? 1 : 0;
        c.Packed = packed;
        return c;
    }
    explicit CColor(int) : Blue(0), Green(0), Red(0), InkDensity(0), IsLight(0), Packed(0) {}
};

static_assert(sizeof(CColor) == 12, "colour records are 12 bytes");

struct CAdjustedSize {
    int32_t StretchResolution = 0;
    int32_t ResultResolution = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Words of the widest bitonal line of a width, terminator included.
inline int MaxRLELineWords(int width) { return (width + 3) / 2; }

// The 32-bit line terminator: x = 32767 followed by -1.
const int16_t RLE_END = 32767;

} // namespace Image
