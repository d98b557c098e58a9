// The bitonal inversion fetcher.
#include "toolset/invertrle.h"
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

void CInvertRLE::Fetch(int row, IRLEImageWriter* writer)
{
    FetchStrip(row, writer, "invertrle", 35, [this](const int16_t* line, int16_t* out, int y) {
        return MergeRLEBoundaries(line, region->GetLine(y), out);
    });
}

} // namespace Image
