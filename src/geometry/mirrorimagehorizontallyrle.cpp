// The left-to-right mirror fetcher of bitonal images.
#include "mirrorimagehorizontallyrle.h"
#include "rle/rleline.h"

namespace Image {

int16_t* MirrorRLELine(const int16_t* line, int16_t* out, int width)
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
    FetchStrip(row, writer, "mirrorimagehorizontallyrle", 31,
        [this](const int16_t* line, int16_t* out, int) { return MirrorRLELine(line, out, width); });
}

} // namespace Image
