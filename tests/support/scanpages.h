// Pages that look like scans, the same for given arguments every time: the pages of the tests, the benchmark and
// the sample page tool. Plain byte arrays, so that every user copies them into what it works on.
//
// A page is paragraphs of text-like glyphs (rings, stems, bars, ascenders and descenders) in bold, normal and faint
// ink, on paper whose tone drifts from light at the top left to darker at the bottom right, with a slow wave across
// it; the strokes' edges softened as a scanner's optics do, noise on every pixel, and speckles (dust of one to three
// pixels, a few larger blots). Glyph sizes follow the resolution (12 pt text).
#pragma once
#include <cstdint>
#include <vector>

namespace ScanPages {

struct CScanPage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Ink;      // gray: ink density, 0 = white paper
    std::vector<uint8_t> BGR;      // colour: B, G, R per pixel, dark blue ink on a warm paper tone
    std::vector<uint8_t> Text;     // 1 where a stroke was drawn, faint ones included
    std::vector<uint8_t> Faint;    // 1 where a faint stroke was drawn
    std::vector<uint8_t> Specks;   // 1 where a speck was dropped
    std::vector<uint8_t> Speckled; // bitonal, 1 = black: the strokes and the specks (Text alone is the clean page)
};

// seed picks the text, the specks and the noise; the layout stays. Sides of at least one pixel.
CScanPage MakeScanPage(int width, int height, int resolution, unsigned seed);

// Where a sound binarization decides one way: ClearInk and ClearFaintInk on the inner pixels of strokes (all eight
// neighbours drawn), ClearPaper two pixels or more from any stroke or speck, Unclear elsewhere (stroke edges,
// specks, the page's outermost two pixels).
enum TClearness : uint8_t { Unclear = 0, ClearInk = 1, ClearFaintInk = 2, ClearPaper = 3 };
std::vector<uint8_t> Clearness(const CScanPage& page);

} // namespace ScanPages
