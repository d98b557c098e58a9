// Smoothing of bitonal stroke edges by one pixel: bumps, notches and run ends that stick out or fall back.
#pragma once
#include "tesselapi.h"

namespace Image {

class CPimplesFiltrationTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
