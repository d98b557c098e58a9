// What the colour filter's fetchers share: the region and the first image's size and info, the checks of their
// images, the row check, the region's runs of a row clipped to the image, and the two pixel measures.
#pragma once
#include <cstdint>
#include <vector>
#include "algorithms/filtercolorcommon.h"
#include "rle/rleline.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// An image given and of the colority, else the internal error at (file, line).
const IImage* CheckedFilterImage(const IImage* image, int colority, const char* file, int line);

// Lightness (max + min) / 2 of an RGB pixel.
inline int PixelLightness(const CRGBColor& p)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    return (std::max({ b[0], b[1], b[2] }) + std::min({ b[0], b[1], b[2] })) / 2;
}

// S * Lc / 255 with Lc = L up to 128 and 255 - L above, in 0..255.
inline int FilterChroma(int saturation, int lightness)
{
    const int lc = lightness <= 128 ? lightness : 255 - lightness;
    const double chroma = saturation * lc * (1.0 / 255);
    return static_cast<int>(std::min(std::max(chroma, 0.0), 255.0));
}

// The hue window of colour index 0..3; any other index is an internal error.
inline bool PassesHueWindow(int hue, int colour)
{
    if (colour == 4) {
        LObj::GenerateInternalError("filtercolorcommon", 137);
    }
    return IsHueOfColor(hue, colour);
}

// The hue window of a colour index as a table; an index outside 0..3 is reported when a hue is first tested.
class CHueWindow {
public:
    explicit CHueWindow(int colour) : colour(colour)
    {
        for (int h = 0; h < 256; ++h) {
            passes[h] = colour >= 0 && colour < 4 && IsHueOfColor(h, colour);
        }
    }
    // Before the hues of a row are tested.
    void Check() const
    {
        if (colour < 0 || colour > 3) {
            PassesHueWindow(0, colour);
        }
    }
    bool Passes(int hue) const { return passes[hue]; }

private:
    int colour;
    bool passes[256];
};

class CFilterColorFetcherBase : public CSimpleTransformationBase {
protected:
    CFilterColorFetcherBase(const IImage* image, const IRegion* region);

    // The internal error at (file, line) for a row outside the image.
    void CheckRow(int y, const char* file, int line) const;
    // The region's runs of row y inside [0, width), in room of the fetcher's own.
    const int16_t* RegionRuns(int y);

    LObj::CPtr<const IRegion> region;
    std::vector<int16_t> regionRuns;
};

} // namespace Image
