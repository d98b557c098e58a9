// The left-to-right mirror fetcher of bitonal images.
#include "mirrorimagehorizontallyrle.h"
#include "rle/rleline.h"

namespace Image {

int16_t* MirrorRLELine(const int16_t* line, int width, int16_t* out)
{
    const int count = 2 * (RLELineWordCount(line) - 1);
    // Coordinates from both ends towards the middle, so the same code also serves out == line.
    for (int i = 0, j = count - 1; i <= j; ++i, --j) {
        const int16_t first = line[i];
        const int16_t last = line[j];
        out[i] = static_cast<int16_t>(width - last);
        out[j] = static_cast<int16_t>(width - first);
    }
    return RLEWriteTerminator(out + count);
}

CMirrorImageHorizontallyRLE::CMirrorImageHorizontallyRLE(const IImage* image) : CSimpleTransformationBase(image)
{
    rowsPerStrip = RLEStripRows(width);
}

void CMirrorImageHorizontallyRLE::Fetch(int row, IRLEImageWriter* writer)
{
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(source.Ptr());
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("mirrorimagehorizontallyrle", 31);
        return;
    }
    CheckedPointer(writer);
    for (int y = StripBegin(row); y < StripEnd(row); ++y) {
        int16_t* out = writer->GetLineBuffer(y);
        writer->SetLineEnd(y, MirrorRLELine(reader->GetLine(y), width, out));
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

} // namespace Image
