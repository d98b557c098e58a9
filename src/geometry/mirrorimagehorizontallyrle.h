// The left-to-right mirror fetcher of bitonal images: run coordinates are rewritten, pixels never expanded.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

// Run [s, e) becomes [width - e, width - s) and the run order reverses; writes the whole line, terminator
// included, and returns the position behind it.
int16_t* MirrorRLELine(const int16_t* line, int16_t* out, int width);

class CMirrorImageHorizontallyRLE : public IRLEImageFetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageHorizontallyRLE(const IImage* image);
    void Fetch(int row, IRLEImageWriter* writer) override;
};

} // namespace Image
