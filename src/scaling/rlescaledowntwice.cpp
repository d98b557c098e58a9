// The bitonal halving fetcher. Each source line gives two interval lists on the result columns, one for
// its even pixels (2X inside [s, e): X in [ceil(s/2), ceil(e/2))) and one for its odd pixels (2X + 1 inside
// [s, e): X in [floor(s/2), floor(e/2))); a result pixel's count is how many of the four lists hold it.
#include "rlescaledowntwice.h"
#include <climits>
#include "rle/rleline.h"
#include "toolset/bitonallinescratch.h"

namespace Image {

namespace {

// One of the four interval lists, walked boundary by boundary.
struct CHalfRuns {
    const int16_t* run;
    int odd;          // 1 for the odd pixels: floor halves; 0 for the even ones: ceiling halves
    bool inside = false;

    int Next() const
    {
        if (run[0] == RLE_END) {
            return INT_MAX;
        }
        return (run[inside ? 1 : 0] + 1 - odd) >> 1;
    }
    // Crosses the boundary at the current position; returns the change of the count.
    int Step()
    {
        if (inside) {
            inside = false;
            run += 2;
            return -1;
        }
        inside = true;
        return 1;
    }
};

} // namespace

int16_t* RLEHalveLines(const int16_t* a, const int16_t* b, int minBlackCount, int16_t* out)
{
    CHalfRuns lists[4] = {{a, 0}, {a, 1}, {b, 0}, {b, 1}};
    int count = 0;
    int16_t* last = nullptr; // the run written last, extended when the next one touches it
    for (;;) {
        int p = INT_MAX;
        for (const CHalfRuns& list : lists) {
            p = std::min(p, list.Next());
        }
        if (p == INT_MAX) {
            break;
        }
        // Every boundary at p at once: an empty interval, or one that ends where the next starts, nets out.
        for (CHalfRuns& list : lists) {
            while (list.Next() == p) {
                count += list.Step();
            }
        }
        if (count < minBlackCount) {
            continue;
        }
        int q = INT_MAX;
        for (const CHalfRuns& list : lists) {
            q = std::min(q, list.Next());
        }
        if (last != nullptr && last[1] == p) {
            last[1] = static_cast<int16_t>(q);
        } else {
            last = out;
            out[0] = static_cast<int16_t>(p);
            out[1] = static_cast<int16_t>(q);
            out += 2;
        }
    }
    return RLEWriteTerminator(out);
}

CRleScaleDownTwice::CRleScaleDownTwice(const IImage* image, int width, int height, int count)
    : sourceImage(image), resultWidth(width), resultHeight(height), minBlackCount(count)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rlescaledowntwice", 23);
        return;
    }
    if (count < 1 || count > 4) {
        LObj::GenerateInternalError("rlescaledowntwice", 24);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    if (width != (sourceWidth + 1) / 2) {
        LObj::GenerateInternalError("rlescaledowntwice", 28);
        return;
    }
    if (height != (sourceHeight + 1) / 2) {
        LObj::GenerateInternalError("rlescaledowntwice", 29);
        return;
    }
}

void CRleScaleDownTwice::Fetch(int row, IRLEImageWriter* writer)
{
    if (row < 0 || row >= resultHeight) {
        LObj::GenerateInternalError("rlescaledowntwice", 40);
        return;
    }
    if (writer == nullptr) {
        LObj::GenerateInternalError("rlescaledowntwice", 41);
        return;
    }
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(sourceImage.Ptr());
    // 0x40000 bytes of result line words a strip.
    const int rowsPerStrip = std::max(1, 262144 / (4 * ((resultWidth + 3) / 2)));
    const int first = row / rowsPerStrip * rowsPerStrip;
    const int end = std::min(resultHeight, first + rowsPerStrip);
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(resultWidth)));
    int16_t* out = scratch.Data();
    for (int r = first; r < end; ++r) {
        if (minBlackCount < 1 || minBlackCount > 4) {
            LObj::GenerateInternalError("rlescaledowntwice", 73);
            return;
        }
        const int y = 2 * r;
        const bool second = y + 1 < sourceHeight;
        const int16_t* a = reader->GetLine(y);
        const int16_t* b = second ? reader->GetLine(y + 1) : RLE_EMPTY_LINE;
        writer->PutLine(r, out, static_cast<int>(RLEHalveLines(a, b, minBlackCount, out) - out));
        reader->ReleaseLine(y);
        if (second) {
            reader->ReleaseLine(y + 1);
        }
    }
}

} // namespace Image
