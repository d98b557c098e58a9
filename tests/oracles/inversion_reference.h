// The inversion by its rule, pixel by pixel.
#pragma once
#include "support/testimages.h"

namespace InversionReference {

// Every channel under the region (null: the whole image) becomes 255 - v; bitonal pixels change colour.
inline TestSupport::CPixels InvertedInside(TestSupport::CPixels pixels, const Image::IRegion* region)
{
    for (int y = 0; y < pixels.Height; ++y) {
        const std::vector<uint8_t> inside = region != nullptr ? TestSupport::ExpandLine(region->GetLine(y), pixels.Width)
                                                              : std::vector<uint8_t>(pixels.Width, 1);
        for (int x = 0; x < pixels.Width; ++x) {
            for (int c = 0; inside[x] && c < pixels.Channels(); ++c) {
                uint8_t& value = pixels.At(x, y, c);
                value = pixels.Colority == Image::C_BW ? value ^ 1 : 255 - value;
            }
        }
    }
    return pixels;
}

} // namespace InversionReference
