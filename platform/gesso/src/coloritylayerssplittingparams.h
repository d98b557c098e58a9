// "Image.ColorityLayersSplittingParams": the channel indices of a layer split (empty: ink, darkest channel and
// chroma), and the count of splits made with this object, which tags their layers.
#pragma once
#include <gesso/services.h>

namespace Gesso {

class CColorityLayersSplittingParams final : public Image::IColorityLayersSplittingParams {
public:
    void SetIndices(const LObj::CArray<int32_t>& values) override { indices = values; }
    const LObj::CArray<int32_t>& GetIndices() const override { return indices; }
    void Serialize(LObj::CArchive& archive) override;

    int NextSplit() const { return ++splits; }

private:
    LObj::CArray<int32_t> indices;
    mutable int splits = 0;
};

} // namespace Gesso
