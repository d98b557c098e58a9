// Halving with binomial smoothing, registered as "Image.DownscaleTwiceWithSmoothingTransformer": gray and RGB
// images smoothed by 1-4-6-4-1 and decimated along rows, transposed, the same again, transposed back.
// Bitonal images come back as they are. Both sides must be at least 10 pixels.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

// One row pass: d[k] of the 1-4-6-4-1 window centred on s[2k], the edge windows of four taps renormalised
// by 274 / 4096; channels interleaved, the same arithmetic on each. dw = floor(sw / 2) >= 5; work holds
// sw · channels bytes. The same bytes on either vector road.
void DownscaleRowTwice(const uint8_t* s, int sw, uint8_t* d, int dw, int channels, uint8_t* work);

class CDownscaleTwiceWithSmoothingTransformer : public CScaleGeometry<IImageTransformer> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
