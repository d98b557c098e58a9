// The bitonal inversion fetcher.
#include "toolset/invertrle.h"
#include <algorithm>
#include <utility>

namespace Image {

int16_t* MergeRLEBoundaries(const int16_t* a, const int16_t* b, int16_t* out)
{
    // a is the list whose next boundary is the smaller: its boundaries below the other's next one go
    // out in a tight loop (the terminator's 32767 stops it), then the lists change roles.
    for (;;) {
        const int16_t next = *b;
        while (*a < next) {
            *out++ = *a++;
        }
        if (*a == next) {
            if (next == RLE_END) {
                break;
            }
            ++a;
            ++b;
        } else {
            std::swap(a, b);
        }
    }
    out[0] = RLE_END;
    out[1] = -1;
    return out + 2;
}

CInvertRLE::CInvertRLE(const IImage* source, const IRegion* region) : CSimpleTransformationBase(source)
{
    this->region = CheckedPointer(region)->Clone();
    rowsPerStrip = RLEStripRows(width);
    if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
        LObj::GenerateInternalError("invertrle", 29);
    }
}

namespace {

// Whether a region's line keeps the line format within [0, width]: runs in order, apart, inside.
bool IsLineWithin(const int16_t* line, int width)
{
    int previous = -1;
    for (; line[0] != RLE_END; line += 2) {
        if (line[0] <= previous || line[1] <= line[0] || line[1] > width) {
            return false;
        }
        previous = line[1];
    }
    return line[1] == -1;
}

} // namespace

void CInvertRLE::Fetch(int row, IRLEImageWriter* writer)
{
    FetchStripInPlace(row, writer, "invertrle", 35, [this](const int16_t* line, int16_t* place, int y) {
        const int16_t* runs = region->GetLine(y);
        if (IsLineWithin(runs, width)) { // the symmetric difference of two such lines fits the widest line
            return MergeRLEBoundaries(line, runs, place);
        }
        // A region breaking the line format: merged aside, where both lines' values fit, and handed over when it
        // fits the place, for the writer to refuse (an empty hand-over is refused as well).
        const size_t widest = 2 * static_cast<size_t>(MaxRLELineWords(width));
        const CBitonalLineScratch aside(widest + 2 * static_cast<size_t>(RLELineWordCount(runs)));
        const size_t values = static_cast<size_t>(MergeRLEBoundaries(line, runs, aside.Data()) - aside.Data());
        if (values > widest) {
            return place;
        }
        std::copy(aside.Data(), aside.Data() + values, place);
        return place + values;
    });
}

} // namespace Image
