// Curved pages for the dewarping tests and the benchmark: a justified block of text-like lines (rings and bars
// 18 to 30 pixels high, each centred on its line's middle, in words), a short last line, a rule and a picture
// below, drawn on a flat page and bent by a camera-and-cylinder page model; and the measure of how straight the
// lines of a page are.
#pragma once
#include <cstdint>
#include <vector>

namespace CurvedPages {

struct CImagePoint {
    double X, Y;
};

// The page model of the dewarp fit written from its definition: rotation vector p0..p2 (Rodrigues), profile
// Z = p3 X + p4 X² + p5 X³ + p6 X⁴, camera at focal 1000. Page X and Y point against the image's x and y.
class CPageModel {
public:
    explicit CPageModel(const double p[7]);
    // The image point (source pixels of a w × h image) of page point (X, Y) on the surface.
    CImagePoint ProjectPage(double X, double Y, int w, int h) const;
    // The same of the page point under flat image point (fx, fy): X = w / 2 − fx, Y = h / 2 − fy.
    CImagePoint Project(double fx, double fy, int w, int h) const { return ProjectPage(w / 2 - fx, h / 2 - fy, w, h); }

private:
    double R[3][3];
    double c[5];
};

struct CCurvedPage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Ink;                       // 255 on letters, rule and picture, 0 on paper
    std::vector<std::vector<CImagePoint>> Middles;  // the full lines' middles, top to bottom, every 2 pixels
    std::vector<CImagePoint> LeftEdge, RightEdge;   // the block's edges from its first full line to its last
    int LineCount = 0;                              // full lines
};

const int MinLetterHeight = 18;
const int MaxLetterHeight = 30;

// A page at 300 dpi of width × height (at least 900 × 700), bent by the model of p.
CCurvedPage MakeCurvedPage(int width, int height, const double p[7], unsigned seed);

// The largest spread (highest less lowest) of the letters' middles (box centres of ink components 12 to 45
// pixels high, inks of threshold or more) over any line of lettersPerLine or more; lines are letters whose
// middles lie within 12 pixels of each other. lines gets how many such lines there were.
double LargestMiddleSpread(const std::vector<uint8_t>& ink, int width, int height, int threshold, int lettersPerLine,
    int& lines);

// The largest spread of the drawn middles of any full line.
double DrawnSpread(const CCurvedPage& page);

} // namespace CurvedPages
