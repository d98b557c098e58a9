// The top-to-bottom mirror fetcher of bitonal images.
#include "mirrorimageverticallyrle.h"
#include <cstring>
#include "rle/rleline.h"

namespace Image {

CMirrorImageVerticallyRLE::CMirrorImageVerticallyRLE(const IImage* image) : CSimpleTransformationBase(image) {}

void CMirrorImageVerticallyRLE::Fetch(int row, IRLEImageWriter* writer)
{
    FetchStrip(
        row, writer, "mirrorimageverticallyrle", 29,
        [](const int16_t* line, int16_t* out, int) {
            const size_t coordinates = 2 * static_cast<size_t>(RLELineWordCount(line) - 1);
            std::memcpy(out, line, coordinates * sizeof(int16_t));
            return RLEWriteTerminator(out + coordinates);
        },
        [this](int y) { return height - 1 - y; });
}

} // namespace Image
