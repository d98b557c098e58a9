// Porous watermark retrieval, registered as "Image.PorousWatermarkRetrievalTransformerClass": the page made
// gray, its pores closed by fixed gray morphology (a white top-hat inverted, a dilation, an erosion), scaled to
// fit 500 x 500 and binarized, every step run by name. No parameters; no state; no quality estimate.
#pragma once
#include "watermarkretrieval.h"

namespace Image {

class CPorousWatermarkRetrievalImageTransformer : public CWatermarkRetrievalBase {
public:
    // A given chain gets the scaling converter to the fit size; the steps run without it.
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
