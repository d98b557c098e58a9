// Resolution adjustment, registered as "Image.ResolutionAdjustment": the image core works out the target
// for a mode, resolutions and paper size; exactly twice the size of a gray or RGB image takes the 2x Fourier
// road, everything else the image core's stretch. It offers no converter of its own.
#pragma once
#include "common/runbyname.h"

namespace Image {

class CResolutionAdjuster : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
