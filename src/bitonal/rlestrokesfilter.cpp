// The stroke filter.
#include "rlestrokesfilter.h"
#include "frame/registration.h"
#include "irlestrokesparams.h"
#include "rleimagefilters.h"
#include "common/bitonaltransform.h"

namespace Image {

namespace {

// The checks of either path, with that path's lines.
void CheckPath(const IImage* image, int length, int firstLine)
{
    // The null test comes first because the next one calls the image. One failure is reported at
    // most, at firstLine, firstLine + 1 or firstLine + 2.
    if (image == nullptr) {
        LObj::GenerateInternalError("rlestrokesfilter", firstLine);
    } else if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("rlestrokesfilter", firstLine + 1);
    } else if (length < 1) {
        LObj::GenerateInternalError("rlestrokesfilter", firstLine + 2);
    }
}

} // namespace

void CRLEStrokesFilter::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    TransformBitonal<IRLEStrokesFiltrationParams>(this, result, image, params, converters, "rlestrokesfilter", 27, 37,
        [image](const IRLEStrokesFiltrationParams* typed) -> LObj::CPtr<IImage> {
            // Each fetcher caps the length at the width itself, so only the lower bound is checked
            // here.
            const int length = typed->GetMaxLength();
            if (typed->GetMode() == 0) {
                // Both paths make the same checks and differ in the reported line: a length of 0
                // gives 52 here and 65 below.
                CheckPath(image, length, 50);
                return LazyImage(new CRleBlackFilter(image, length));
            }
            CheckPath(image, length, 63);
            return LazyImage(new CRleWhiteFilter(image, length));
        });
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRLEStrokesFilter)
