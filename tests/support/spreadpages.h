// An open book scanned as one image, the same for given arguments every time: two pages of text-like lines (stems
// and bars 2 to 4 pixels wide, letter gaps 3 to 9, line gaps over 12) either side of a dark fold line 4 pixels
// wide, the whole turned about its centre. For the tests and the benchmark of the double-page split.
#pragma once
#include <cstdint>
#include <vector>

namespace ScanPages {

struct CSpread {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Ink; // gray ink density, 0 = white paper
    // Where the fold line's centre crosses the top row (y = 0) and the bottom edge (y = Height) once turned.
    double FoldTopX = 0.0;
    double FoldBottomX = 0.0;
};

// The fold's centre at column foldX before the turn by degrees (positive: clockwise on the screen, the fold's
// bottom end moving left); seed picks the text.
CSpread MakeSpread(int width, int height, int foldX, double degrees, unsigned seed);

// The spread turned a quarter clockwise, its pages one above the other: pixel (x, y) of the spread is pixel
// (height - 1 - y, x) of the result, which is height wide and width high, so that a turn by -90 degrees gives the
// spread back; the fold ends stay those of the spread.
CSpread TurnSpreadQuarter(const CSpread& spread);

} // namespace ScanPages
