// Transposition of bitonal images on their run lists; gray and RGB images pass through unchanged.
#pragma once
#include "tesselapi.h"

namespace Image {

class CBWImageTransposingTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
