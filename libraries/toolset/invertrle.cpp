// The bitonal inversion fetcher.
#include "toolset/invertrle.h"

namespace Image {

int16_t* MergeRLEBoundaries(const int16_t* a, const int16_t* b, int16_t* out)
{
    for (;;) {
        const int16_t va = *a;
        const int16_t vb = *b;
        if (va < vb) {
            *out++ = va;
            ++a;
        } else if (vb < va) {
            *out++ = vb;
            ++b;
        } else {
            if (va == RLE_END) {
                break;
            }
            ++a;
            ++b;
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
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("invertrle", 35);
        return;
    }
    LObj::CPtr<IRLEImageReader> reader;
    GetRLEReader(source.Ptr(), reader);
    CheckedPointer(writer);
    for (int y = StripBegin(row); y < StripEnd(row); ++y) {
        const int16_t* end = MergeRLEBoundaries(reader->GetLine(y), region->GetLine(y), writer->GetLineBuffer(y));
        reader->ReleaseLine(y);
        writer->SetLineEnd(y, end);
        writer->ReleaseLine(y);
    }
}

} // namespace Image
