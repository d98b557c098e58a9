// The top-to-bottom mirror fetcher of bitonal images: the row asked for is a copy of the mirrored source line.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

class CMirrorImageVerticallyRLE : public IRLEImageFetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageVerticallyRLE(const IImage* image);
    void Fetch(int row, IRLEImageWriter* writer) override;
};

} // namespace Image
