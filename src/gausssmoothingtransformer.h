// Gaussian smoothing of gray and RGB images by the recursive engine; bitonal images come back as themselves.
#pragma once
#include "tesselapi.h"

namespace Image {

class CGaussSmoothingTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
