// The top-to-bottom mirror fetcher of gray and RGB images: the row asked for is the source row at the
// same distance from the other edge, copied in one block.
#pragma once
#include <cstring>
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TColor>
class CMirrorImageVertically : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageVertically(const IImage* image) : CSimpleTransformationBase(image) {}

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        FetchStrip(
            row, writer, "mirrorimagevertically", 42,
            [this](const TColor* source, TColor* out, int) { std::memcpy(out, source, sizeof(TColor) * width); },
            [this](int y) { return height - 1 - y; });
    }
};

typedef CMirrorImageVertically<CGrayColor> CMirrorGrayImageVertically;
typedef CMirrorImageVertically<CRGBColor> CMirrorRGBImageVertically;

} // namespace Image
