// What the two watermark retrievals share: the fit into 500 x 500 pixels, the letters size of the fast quality
// estimate, and the base that gives both classes their result size, scaling converter and gray start.
#pragma once
#include "common/runbyname.h"

namespace Image {

// The size the image core's stretch gives at scale min(500 / width, 500 / height, 1).
CSize GetWatermarkResultSize(CSize size);

// (letters height + letters width) / 5, rounded, from the fast quality detector; 0 when it measures nothing
// (an image too small for a block, or not gray). A missing image is an internal error.
int EstimateLettersSize(const IImage* grayImage);

class CWatermarkRetrievalBase : public IImageTransformer {
public:
    // The image core's scaling converter to the fit size; a size below 1 x 1 is an internal error.
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    // Always the fit size; params is not read.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;

protected:
    // The checked image made gray (without converters), after the scaling converter went to a given chain.
    LObj::CPtr<IImage> StartGray(const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters);
    // The fit size of the image's own size.
    CSize FitSize(const IImage* image, const LObj::IObject* params);
};

} // namespace Image
