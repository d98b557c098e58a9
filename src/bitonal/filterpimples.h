// Row fetcher of the pimple filter. Each row is decided from the source rows above and below it only.
#pragma once
#include "tesselapi.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

class CFilterPimples : public IRLEImageFetcher, private CSimpleTransformationBase {
public:
    explicit CFilterPimples(const IImage* image);

    const IImageInfo* GetResultImageInfo() const { return imageInfo.Ptr(); }
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<IRLEImageReader> reader;
};

} // namespace Image
