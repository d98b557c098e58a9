// The projective transformation, registered as "Image.ProjectiveTransformation": right-angle turns and
// mirrors by the mirror and rotation transformers, any other matrix by the bicubic warp.
#pragma once
#include "iprojectivetransformationparams.h"
#include "projectivewarp.h"

namespace Image {

class CProjectiveTransformationImpl : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    // The target size; a side below 1 is an internal error.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;

    const CProjectiveTables& Tables() const { return tables; }

private:
    CProjectiveTables tables;
};

// Whether the matrix only turns the source by k · 90 degrees onto the target, after a left-right mirror or not:
// the source's corners each within the tolerance of a result corner, in turn order.
bool FindRightAngleMapping(const IProjectiveTransformationParams* params, const CSize& sourceSize, int& angle,
    bool& mirror);

} // namespace Image
