// The levels row fetcher: builds the 256-entry brightness table once and maps rows strip by strip;
// one template for gray (ink density, looked up at 255 - d) and RGB (one channel or all three).
#pragma once
#include <cstdint>
#include "ilevelsadjustmentparams.h"

namespace Image {

// Internal error unless every level and the midtone lie in their ranges (checked in the order
// midtone, input black, input white, output black, output white).
void CheckLevelsAdjustmentParams(const ILevelsAdjustmentParams* params);
// Entry i = the output brightness for input brightness i.
void BuildLevelsTable(const ILevelsAdjustmentParams* params, uint8_t table[256]);

template <class TReader, class TWriter, class TFetcher> class CLevelsAdjuster : public TFetcher {
public:
    // A null parameter object stands for the defaults.
    CLevelsAdjuster(const IImage* image, const ILevelsAdjustmentParams* params);

    // Writes every row of the strip holding row.
    void Fetch(int row, TWriter* writer) override;

private:
    LObj::CPtr<TReader> reader;
    int width = 0;
    int height = 0;
    LObj::CPtr<const ILevelsAdjustmentParams> params;
    uint8_t table[256];
    int rowsPerStrip = 1;
};

typedef CLevelsAdjuster<IGrayImageReader, IGrayImageWriter, IGrayImageFetcher> CGrayLevelsAdjuster;
typedef CLevelsAdjuster<IRGBImageReader, IRGBImageWriter, IRGBImageFetcher> CRGBLevelsAdjuster;

extern template class CLevelsAdjuster<IGrayImageReader, IGrayImageWriter, IGrayImageFetcher>;
extern template class CLevelsAdjuster<IRGBImageReader, IRGBImageWriter, IRGBImageFetcher>;

} // namespace Image
