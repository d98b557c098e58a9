// Perspective removal, registered as "Image.PerspectiveRemovalTransformer": the quadrilateral of the
// parameters onto an upright rectangle, by the module's perspective fixer (method 0) or the image core's
// remover (method 1).
#pragma once
#include "iperspectiveremovalparams.h"
#include "perspectivefixer.h"

namespace Image {

class CPerspectiveRemovalTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    // Not supported: an internal error.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

// The fixer of the parameters' corners (normalised unless kept) onto the target size, chosen by the size
// adjuster when both its sides are 0.
LObj::CPtr<CPerspectiveFixer> CreatePerspectiveFixer(const IPerspectiveRemovalParams* params, const CSize& sourceSize);

} // namespace Image
