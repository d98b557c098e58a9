// Dewarping, registered as "Image.DewarpTransformer": the page lines of the image core's sheet-crop generator,
// resampled, fit a curved-page model (Levenberg–Marquardt) so that one set becomes vertical and the other
// horizontal; the image is remapped through the node grid of the fitted page. Too few lines, or a fit that
// cannot be drawn, give the source itself. No parameters; the converter chain is left untouched.
#pragma once
#include <loamobj/array.h>
#include "tesselapi.h"

namespace Image {

typedef LObj::CArray<LObj::CPoint> CDewarpPolyline;

class CDewarpTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // Not supported: internal errors.
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

// Samples spaced about a twentieth of the mean side apart; segments of length 0 are skipped.
void ResampleDewarpPolyline(CDewarpPolyline& polyline, int width, int height);

} // namespace Image
