// Watermark retrieval, registered as "Image.WatermarkRetrievalTransformer": the page made gray, its strokes
// thinned by an erosion sized from the fast quality estimate's letters, scaled to fit 500 x 500, smoothed,
// sharpened and binarized, every step run by name. No parameters; no state.
#pragma once
#include "watermarkretrieval.h"

namespace Image {

class CWatermarkRetrievalImageTransformer : public CWatermarkRetrievalBase {
public:
    // A given chain gets the scaling converter to the fit size; the steps run without it.
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
