// The orientation corrector, registered as "Image.OrentationCorrectionClass": turns an image upright by the
// TIFF/EXIF orientation code its image info holds (mirror and rotation by name, black fill) and drops the code.
// No parameters; no state, so calls may run at once.
#pragma once
#include "common/runbyname.h"

namespace Image {

class COrientationCorrector : public IImageTransformer {
public:
    // Codes 0 and 1 give the source itself, its entry kept and the chain untouched; the chain otherwise goes to
    // each step, which appends its own converter.
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // Not supported: an internal error.
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    // Always false, the size unset.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
