// The vertical widening of the pixel replacement's mask, on the transposed mask: row r is source column r, and
// each selected run that overlaps an active (transposed) rectangle is widened by the rectangle's expansion and
// clipped to it; outside every active rectangle nothing is selected. Writes only the row asked for.
#pragma once
#include <vector>
#include "algorithms/sweepline.h"
#include "toolset/objectmodel.h"

namespace Image {

struct CExpandRect {
    LObj::CRect Rect; // transposed: left = top, top = left, right = bottom, bottom = right
    int Expansion;
};

// Pieces [a, b) in any order, merged where they overlap or touch, written in order of position with the
// terminator; returns the position behind it.
int16_t* RLEWriteUnionOfPieces(std::vector<std::pair<int, int>>& pieces, int16_t* out);

class CExpandStrokesFetcher : public IRLEImageFetcher {
public:
    CExpandStrokesFetcher(const IImage* transposed, const LObj::CArray<CExpandRect>& rects, bool useBlack);
    void Fetch(int r, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> transposedImage;
    LObj::CPtr<IRLEImageReader> reader;
    int width = 0;
    int height = 0;
    bool useBlack = true;
    LObj::CArray<CExpandRect> rects;
    LObj::CArray<CExpandRect> activeRects;
    CSweepLine<CExpandRect> sweepLine;
    std::vector<int16_t> selected;
    std::vector<int16_t> built;
    std::vector<std::pair<int, int>> pieces;
};

} // namespace Image
