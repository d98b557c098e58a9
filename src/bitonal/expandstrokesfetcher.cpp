// The vertical widening fetcher. Rectangles of different expansions may overlap, so the widened pieces of a
// run are not in order of their start: they are collected and merged in order.
#include "expandstrokesfetcher.h"
#include <algorithm>
#include "rle/rleline.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// Widens the chosen runs of a mask row inside the rectangles active on it and writes one ordered
// line. Fetch reduces white mode to the black case by inverting the row, gathers a clipped piece
// for each run and rectangle that overlap, joins the pieces and inverts back. The row buffers, the
// pieces and the active rectangles are members reused from call to call, so calls on one fetcher
// must not overlap.
int16_t* RLEWriteUnionOfPieces(std::vector<std::pair<int, int>>& pieces, int16_t* out)
{
    std::sort(pieces.begin(), pieces.end());
    bool open = false;
    for (const auto& piece : pieces) {
        // Here out[-1] is the end of the last run written, and open guards it while nothing is
        // written yet. Pieces (5, 9), (2, 6) and (9, 12) become the single run 2 to 12.
        if (open && piece.first <= out[-1]) {
            out[-1] = static_cast<int16_t>(std::max<int>(out[-1], piece.second));
            continue;
        }
        out[0] = static_cast<int16_t>(piece.first);
        out[1] = static_cast<int16_t>(piece.second);
        out += 2;
        open = true;
    }
    return RLEWriteTerminator(out);
}

CExpandStrokesFetcher::CExpandStrokesFetcher(const IImage* transposed, const LObj::CArray<CExpandRect>& records,
    bool black)
    : transposedImage(transposed), useBlack(black), rects(records), sweepLine(&activeRects)
{
    if (transposed == nullptr || transposed->GetColority() != C_BW) {
        LObj::GenerateInternalError("expandstrokesfetcher", 15);
        return;
    }
    reader = GetRLEReader(transposed);
    const LObj::CPtr<IImageInfo> info = transposed->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    sweepLine.SetRegions(rects);
    // A line holds at most (width + 1) / 2 separate runs; one more pair leaves room for the
    // terminator. Width 5 gives 8 words for 3 runs.
    const size_t words = 2 * static_cast<size_t>((width + 3) / 2);
    selected.resize(words);
    built.resize(words);
}

void CExpandStrokesFetcher::Fetch(int r, IRLEImageWriter* writer)
{
    if (r < 0 || r >= height) {
        LObj::GenerateInternalError("expandstrokesfetcher", 36);
        return;
    }
    CheckedPointer(writer);
    const int16_t* line = reader->GetLine(r);
    const int16_t* runs = line;
    if (!useBlack) {
        RLELineInvert(line, selected.data(), width);
        runs = selected.data();
    }
    sweepLine.MoveToRow(r);
    pieces.clear();
    for (const int16_t* run = runs; run[0] != RLE_END; run += 2) {
        const int s = run[0], e = run[1];
        for (const CExpandRect& rect : activeRects) {
            // Only a run that overlaps the rectangle is taken.
            if (rect.Rect.right <= s || rect.Rect.left >= e) {
                continue;
            }
            const int d = rect.Expansion;
            // With expansion 3 and a rectangle from 8 to 40, a run from 10 to 12 becomes 8 to 15.
            pieces.emplace_back(std::max(rect.Rect.left, s - d), std::min(rect.Rect.right, e + d));
        }
    }
    const int16_t* end = RLEWriteUnionOfPieces(pieces, built.data());
    // In black mode runs points into the reader's line, so it is released only after the pieces
    // are gathered.
    reader->ReleaseLine(r);
    if (useBlack) {
        writer->PutLine(r, built.data(), static_cast<int>(end - built.data()));
    } else {
        // Inverting back restores the mask's polarity; a row without selected pixels therefore
        // comes out all black.
        const CBitonalLineScratch out(2 * static_cast<size_t>(MaxRLELineWords(width)));
        writer->PutLine(r, out.Data(), static_cast<int>(RLELineInvert(built.data(), out.Data(), width) - out.Data()));
    }
}

} // namespace Image
