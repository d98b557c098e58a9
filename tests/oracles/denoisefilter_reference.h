// The denoise filter's skeleton written from its rules, for a profile whose thresholds are all 0 and no smoothing
// passes: the YCbCr split, strips with repeated edges, the pyramids and reconstructions (luma to level 0, chroma
// to the expansion of level 1) with the dither sequence in the filter's order, the fade between strips and the
// merge through the conversion formulas.
#pragma once
#include "oracles/denoise_reference.h"
#include "support/testimages.h"

namespace DenoiseReference {

// Splits an RGB image into luma and two chroma planes, runs each through overlapping horizontal
// strips and merges the result back to RGB. SkeletonFilter pads each strip, and ReconstructStrip
// reduces it four times and expands it back, adding the clamped detail of each level. A single
// CDither serves the whole image, so strips must go top to bottom with the three planes in order
// inside each strip.
inline int Clamp(int v)
{
    return std::min(std::max(v, 0), 255);
}

// A strip plane through its pyramid; chroma drops its level-0 detail.
inline CPlane ReconstructStrip(const CPlane& strip, bool chroma, CDither& dither)
{
    std::vector<CPlane> levels = { strip };
    for (int k = 1; k <= 4; ++k) {
        levels.push_back(Reduce(levels.back(), dither));
    }
    // The coarsest level is the starting point as it stands; each pass then doubles it and
    // restores what the reduction lost.
    CPlane work = levels[4];
    for (int k = 3; k >= 0; --k) {
        const CPlane expanded = Expand(work, levels[k].W, levels[k].H, dither);
        work = expanded;
        // The break comes after Expand, so chroma still consumes the dither starts of the last
        // expansion.
        if (chroma && k == 0) {
            break;
        }
        for (size_t i = 0; i < work.V.size(); ++i) {
            // The offset and clamp limit a difference to -127..128: level 200 over expansion 50
            // stores 255 and rebuilds 178, not 200.
            const int detail = Clamp(levels[k].V[i] - expanded.V[i] + 127);
            work.V[i] = Clamp(expanded.V[i] + detail - 127);
        }
    }
    return work;
}

inline TestSupport::CPixels SkeletonFilter(const TestSupport::CPixels& source)
{
    const int w = source.Width, h = source.Height;
    CPlane planes[3];
    for (CPlane& p : planes) {
        p = CPlane{ w, h, std::vector<int>(static_cast<size_t>(w) * h) };
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int b = source.At(x, y, 0), g = source.At(x, y, 1), r = source.At(x, y, 2);
            planes[0].At(x, y) = (1224 * r + 2403 * g + 469 * b + 2048) >> 12;
            // The weights of g and r add up to 2048, so any gray gives 127, the zero point
            // subtracted again in the merge.
            planes[1].At(x, y) = (2048 * (b + 255) - 1357 * g - 691 * r) >> 12;
            planes[2].At(x, y) = (2048 * (r + 255) - 1713 * g - 335 * b) >> 12;
        }
    }
    // Both sizes are multiples of 16, so four halvings leave no remainder. Width 100 pads to 112;
    // height 600 gives strips of 128 rows, 106 apart.
    const int stride = (w + 15) / 16 * 16;
    const int stripHeight = std::max(64, (h / 6 + 37) / 16 * 16);
    const int step = stripHeight - 22;
    CPlane out[3];
    for (CPlane& p : out) {
        p = CPlane{ w, h, std::vector<int>(static_cast<size_t>(w) * h) };
    }
    CDither dither;
    CPlane previous[3];
    for (int y0 = 0; y0 < h; y0 += step) {
        for (int c = 0; c < 3; ++c) {
            CPlane strip{ stride, stripHeight, std::vector<int>(static_cast<size_t>(stride) * stripHeight) };
            for (int r = 0; r < stripHeight; ++r) {
                for (int x = 0; x < stride; ++x) {
                    strip.At(x, r) = planes[c].At(std::min(x, w - 1), std::min(y0 + r, h - 1));
                }
            }
            CPlane result = ReconstructStrip(strip, c > 0, dither);
            if (y0 > 0) {
                for (int r = 0; r < 11; ++r) {
                    for (int x = 0; x < stride; ++x) {
                        // Row r here and row step + r of the previous strip are the same image
                        // row. Row 0 is wholly the previous strip's, row 10 is ten parts of eleven
                        // the new one's.
                        result.At(x, r) = (result.At(x, r) * r + previous[c].At(x, step + r) * (11 - r) + 5) / 11;
                    }
                }
            }
            for (int r = 0; r < step && y0 + r < h; ++r) {
                for (int x = 0; x < w; ++x) {
                    // Luma drops by one unless it is 0: 255 becomes 254.
                    out[c].At(x, y0 + r) = c == 0 ? (result.At(x, r) * 255) >> 8 : result.At(x, r);
                }
            }
            // Storing the faded strip is harmless to the next fade, which reads from row step on,
            // well below the 11 blended rows.
            previous[c] = result;
        }
    }
    TestSupport::CPixels merged = TestSupport::MakePixels(Image::C_RGB, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int luma = out[0].At(x, y), cb = out[1].At(x, y) - 127, cr = out[2].At(x, y) - 127;
            // The cast truncates toward zero, so -6.645 becomes -6. Chroma offsets of -127..128
            // keep the shift well inside its limits.
            const int shift = std::min(std::max(static_cast<int>(0.7145 * cr + 0.3456 * cb + 0.5), -256), 256);
            merged.At(x, y, 2) = static_cast<uint8_t>(Clamp(luma + static_cast<int>(1.4022 * cr + 0.5)));
            merged.At(x, y, 1) = static_cast<uint8_t>(Clamp(luma - shift));
            merged.At(x, y, 0) = static_cast<uint8_t>(Clamp(luma + static_cast<int>(1.7708 * cb + 0.5)));
        }
    }
    return merged;
}

} // namespace DenoiseReference
