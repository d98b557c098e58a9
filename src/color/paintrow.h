// Painting one row with a region's runs, for gray, RGB and bitonal rows. Runs are clipped to [0, width), so a
// region reaching outside the image paints only its part inside.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "rle/rleline.h"
#include "toolset/pixeltraits.h"

namespace Image {

// What a colour paints: its ink density on gray rows, its blue, green and red on RGB rows, and on bitonal rows
// white when it is light, black otherwise.
inline CGrayColor PaintValueOf(const CColor& colour, const CGrayColor*) { return CGrayColor{colour.InkDensity}; }
inline CRGBColor PaintValueOf(const CColor& colour, const CRGBColor*) { return CRGBColor{colour.Blue, colour.Green, colour.Red}; }
inline bool PaintValueOf(const CColor& colour, const int16_t*) { return colour.IsLight != 0; }

template <class TColor> void PaintRuns(TColor* row, const int16_t* runs, int width, TColor value)
{
    for (; runs[0] != RLE_END; runs += 2) {
        const int s = std::max<int>(runs[0], 0), e = std::min<int>(runs[1], width);
        if (s >= width) {
            break;
        }
        if (s < e) {
            std::fill(row + s, row + e, value);
        }
    }
}

// Work room for bitonal painting: the clipped runs and their complement, each a line of the width.
struct CBitonalPaintRoom {
    explicit CBitonalPaintRoom(int width) : clipped(LineWords(width)), complement(LineWords(width)) {}
    // A line of the width holds at most (width + 1) / 2 runs and the terminator; one spare pair.
    static size_t LineWords(int width) { return 2 * static_cast<size_t>((width + 3) / 2 + 1); }
    std::vector<int16_t> clipped;
    std::vector<int16_t> complement;
};

// out = line without the runs (light) or line with them (dark); returns the end of out.
inline int16_t* PaintBitonalRuns(const int16_t* line, const int16_t* runs, bool light, int width, CBitonalPaintRoom& room,
    int16_t* out)
{
    RLELineCut(runs, 0, width, room.clipped.data(), 0);
    if (!light) {
        return RLELineUnion(line, room.clipped.data(), out);
    }
    RLELineInvert(room.clipped.data(), room.complement.data(), width);
    return RLELineIntersection(line, room.complement.data(), out);
}

} // namespace Image
