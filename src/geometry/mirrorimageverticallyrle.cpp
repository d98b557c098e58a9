// The top-to-bottom mirror fetcher of bitonal images.
#include "mirrorimageverticallyrle.h"

namespace Image {

CMirrorImageVerticallyRLE::CMirrorImageVerticallyRLE(const IImage* image) : CSimpleTransformationBase(image) {}

void CMirrorImageVerticallyRLE::Fetch(int row, IRLEImageWriter* writer)
{
    CopyStrip(row, writer, "mirrorimageverticallyrle", 29, [this](int y) { return height - 1 - y; });
}

} // namespace Image
