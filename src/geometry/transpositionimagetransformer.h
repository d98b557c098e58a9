// Transposition of gray, RGB and bitonal images: result pixel (x, y) is source pixel (y, x).
#pragma once
#include "tesselapi.h"

namespace Image {

class CTranspositionImageTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
