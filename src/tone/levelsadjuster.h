// The levels row fetcher: builds the 256-entry brightness table once and maps rows strip by strip;
// one template for gray (ink density, looked up at 255 - d) and RGB (one channel or all three).
#pragma once
#include <cstdint>
#include "ilevelsadjustmentparams.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// Internal error unless every level and the midtone lie in their ranges (checked in the order
// midtone, input black, input white, output black, output white).
void CheckLevelsAdjustmentParams(const ILevelsAdjustmentParams* params);
// Entry i = the output brightness for input brightness i.
void BuildLevelsTable(const ILevelsAdjustmentParams* params, uint8_t table[256]);

template <class TColor> class CLevelsAdjuster : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    // A null parameter object stands for the defaults.
    CLevelsAdjuster(const IImage* image, const ILevelsAdjustmentParams* params);

    // Writes every row of the strip holding row.
    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    LObj::CPtr<const ILevelsAdjustmentParams> params;
    // Gray: by ink density; RGB: by brightness.
    uint8_t table[256];
};

typedef CLevelsAdjuster<CGrayColor> CGrayLevelsAdjuster;
typedef CLevelsAdjuster<CRGBColor> CRGBLevelsAdjuster;

extern template class CLevelsAdjuster<CGrayColor>;
extern template class CLevelsAdjuster<CRGBColor>;

} // namespace Image
