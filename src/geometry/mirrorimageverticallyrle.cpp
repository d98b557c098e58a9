// The top-to-bottom mirror fetcher of bitonal images.
#include "mirrorimageverticallyrle.h"
#include <cstring>
#include "rle/rleline.h"

namespace Image {

CMirrorImageVerticallyRLE::CMirrorImageVerticallyRLE(const IImage* image) : CSimpleTransformationBase(image) {}

void CMirrorImageVerticallyRLE::Fetch(int row, IRLEImageWriter* writer)
{
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(source.Ptr());
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("mirrorimageverticallyrle", 29);
        return;
    }
    const int y = height - 1 - row;
    const int16_t* line = reader->GetLine(y);
    const size_t coordinates = 2 * static_cast<size_t>(RLELineWordCount(line) - 1);
    int16_t* out = CheckedPointer(writer)->GetLineBuffer(row);
    std::memcpy(out, line, coordinates * sizeof(int16_t));
    writer->SetLineEnd(row, RLEWriteTerminator(out + coordinates));
    reader->ReleaseLine(y);
    writer->ReleaseLine(row);
}

} // namespace Image
