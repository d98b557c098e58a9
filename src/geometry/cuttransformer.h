// Cutting: the bounding rectangle of a region, source pixels under the region and a fill colour elsewhere.
#pragma once
#include "tesselapi.h"

namespace Image {

class CCutTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
